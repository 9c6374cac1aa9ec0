// The ELF read whole from a regular file, checked and laid out by
// ReadAvrImage, then copied into buffers libsimavr's loader takes.
#include "firmware_image.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "chip/avr_image.h"

namespace {

/* The file's bytes, or why not: never waits on a FIFO, never reads a
   file larger than any firmware. */
bool ReadWhole(const char* path, std::string& bytes, std::string& error)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat info = {};
    if (fd < 0 || fstat(fd, &info) != 0) {
        error = std::string("cannot read: ") + strerror(errno);
        if (fd >= 0)
            close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode) || static_cast<uint64_t>(info.st_size) > AVR_ELF_SIZE_MAX) {
        error = S_ISREG(info.st_mode) ? "cannot read: larger than any AVR firmware" : "cannot read: not a regular file";
        close(fd);
        return false;
    }
    bytes.resize(static_cast<size_t>(info.st_size));
    size_t got = 0;
    while (got < bytes.size()) {
        const ssize_t chunk = read(fd, &bytes[got], bytes.size() - got);
        if (chunk < 0 && errno == EINTR)
            continue;
        if (chunk <= 0)
            break;
        got += static_cast<size_t>(chunk);
    }
    close(fd);
    bytes.resize(got); /* a file that shrank while read is judged as it was read */
    return true;
}

uint8_t* Copy(const std::vector<uint8_t>& memory)
{
    if (memory.empty())
        return nullptr;
    auto* copy = static_cast<uint8_t*>(malloc(memory.size()));
    if (copy != nullptr)
        memcpy(copy, memory.data(), memory.size());
    return copy;
}

uint32_t Saturated(uint64_t value)
{
    return value > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(value);
}

int Load(const char* program, const char* path, const avr_t* avr, const AvrChip& chip, elf_firmware_t* firmware)
{
    memset(firmware, 0, sizeof *firmware);
    std::string bytes;
    std::string error;
    AvrImage image;
    if (ReadWhole(path, bytes, error))
        ReadAvrImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), chip, image, error);
    if (!error.empty()) {
        fprintf(stderr, "%s: %s: %s\n", program, path, error.c_str());
        return 2;
    }
    snprintf(firmware->mmcu, sizeof firmware->mmcu, "%s", avr->mmcu);
    firmware->flash = Copy(image.flash);
    firmware->flashsize = static_cast<uint32_t>(image.flash.size());
    firmware->eeprom = Copy(image.eeprom);
    firmware->eesize = static_cast<uint32_t>(image.eeprom.size());
    firmware->datasize = Saturated(image.dataSize);
    firmware->bsssize = Saturated(image.bssSize);
    if (firmware->flash == nullptr || (!image.eeprom.empty() && firmware->eeprom == nullptr)) {
        fprintf(stderr, "%s: %s: out of memory\n", program, path);
        FreeFirmwareImage(firmware);
        return 2;
    }
    return 0;
}

} // namespace

extern "C" int LoadFirmwareImage(
    const char* program, const char* path, const avr_t* avr, const char* chipName, elf_firmware_t* firmware)
{
    return Load(program, path, avr, {chipName, avr->flashend + 1, avr->e2end != 0 ? avr->e2end + 1 : 0}, firmware);
}

int LoadChipFirmware(
    const char* program, const char* path, const avr_t* avr, const ChipMcu& chip, elf_firmware_t* firmware)
{
    return Load(program, path, avr,
        {chip.name, avr->flashend + 1, avr->e2end != 0 ? avr->e2end + 1 : 0, chip.ramSize, chip.arch}, firmware);
}

extern "C" void FreeFirmwareImage(elf_firmware_t* firmware)
{
    free(firmware->flash);
    free(firmware->eeprom);
    memset(firmware, 0, sizeof *firmware);
}
