// The ELF check of a chip firmware: what the runner and the window refuse
// before any chip host starts, read from the file's headers as a programmer
// writing the flash would.
#include "chip/chip_elf.h"

#include <algorithm>
#include <cstring>

#include "scenario/file_io.h"

namespace {

constexpr uint16_t ELF_MACHINE_AVR = 83;
/* Far above what 32 KiB of flash and its debug sections need. */
constexpr uint64_t ELF_SIZE_MAX = 64ull << 20;

uint32_t Little(const std::string& bytes, size_t at, size_t size)
{
    uint32_t value = 0;
    for (size_t i = size; i-- > 0;)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

/* What keeps an AVR ELF from being flashed into an ATmega328P, read from
   its program headers as a programmer would: a file that is not linked,
   has no program, or does not fit the flash. Empty when it may run. */
std::string FlashImageFault(const std::string& bytes)
{
    constexpr size_t HEADER_SIZE = 52, SEGMENT_SIZE = 32;
    constexpr uint32_t ET_EXEC = 2, PT_LOAD = 1, FLASH_SIZE = 32768;
    constexpr uint32_t DATA_SPACE = 0x800000; /* where the toolchain puts RAM and EEPROM */
    if (bytes[4] != 1 || bytes.size() < HEADER_SIZE)
        return "not a 32-bit ELF file, as AVR firmwares are";
    if (Little(bytes, 16, 2) != ET_EXEC)
        return "an object file, not a linked firmware: --avr takes the ELF the linker writes";
    const uint64_t table = Little(bytes, 28, 4), entrySize = Little(bytes, 42, 2), count = Little(bytes, 44, 2);
    if (count == 0 || entrySize < SEGMENT_SIZE || table + count * entrySize > bytes.size())
        return "cut short or damaged: its program headers are missing";
    uint64_t flashEnd = 0;
    for (uint64_t i = 0; i < count; ++i) {
        const size_t at = static_cast<size_t>(table + i * entrySize);
        const uint64_t address = Little(bytes, at + 12, 4), size = Little(bytes, at + 16, 4);
        if (Little(bytes, at, 4) != PT_LOAD || size == 0)
            continue;
        if (Little(bytes, at + 4, 4) + size > bytes.size())
            return "cut short or damaged: a segment runs past the end of the file";
        if (address < DATA_SPACE)
            flashEnd = std::max(flashEnd, address + size);
    }
    if (flashEnd == 0)
        return "holds no program for the flash";
    if (flashEnd > FLASH_SIZE)
        return "its program needs " + std::to_string(flashEnd) + " bytes of flash; the ATmega328P has "
            + std::to_string(FLASH_SIZE);
    return {};
}

} // namespace

bool CheckAvrElf(const std::string& path, std::string& error)
{
    /* Read as the scenarios are: a FIFO or a device is refused at once
       rather than waited on, and the file is noted as an input that no
       report of this run may replace. */
    std::string bytes;
    if (!ReadRegularFile(path, bytes, error, ELF_SIZE_MAX)) {
        error = path + ": " + error;
        return false;
    }
    const auto* header = reinterpret_cast<const unsigned char*>(bytes.data());
    const bool elf = bytes.size() >= 20
        && std::memcmp(header,
               "\x7f"
               "ELF",
               4)
            == 0;
    if (!elf) {
        error = path + ": not an ELF file: --avr takes the firmware as its toolchain links it (FILE.elf)";
        return false;
    }
    /* e_machine, little-endian as AVR objects are */
    const uint16_t machine = static_cast<uint16_t>(header[18] | (header[19] << 8));
    if (header[5] != 1 || machine != ELF_MACHINE_AVR) {
        error = path + ": an ELF file, but not for AVR (machine " + std::to_string(machine) + ")";
        return false;
    }
    const std::string fault = FlashImageFault(bytes);
    if (!fault.empty()) {
        error = path + ": " + fault;
        return false;
    }
    return true;
}
