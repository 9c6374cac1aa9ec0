// The ELF check of a chip firmware: what the runner and the window refuse
// before any chip host starts, the file read as the chip host will load it
// (chip/avr_image.h).
#include "chip/chip_elf.h"

#include "chip/avr_image.h"
#include "scenario/file_io.h"

bool CheckAvrElf(const std::string& path, std::string& error)
{
    /* Read as the scenarios are: a FIFO or a device is refused at once
       rather than waited on, and the file is noted as an input that no
       report of this run may replace. */
    std::string bytes;
    if (!ReadRegularFile(path, bytes, error, AVR_ELF_SIZE_MAX)) {
        error = path + ": " + error;
        return false;
    }
    AvrImage image;
    std::string fault;
    if (!ReadAvrImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), AVR_ATMEGA328P, image, fault)) {
        error = path + ": " + fault;
        return false;
    }
    return true;
}
