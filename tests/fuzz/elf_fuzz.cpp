// Fuzzes the ELF reader (chip/avr_image.h) with arbitrary files: a firmware
// comes from anyone, and the runner's check and the chip host both trust
// what it accepts. Whatever the bytes, it refuses them with a line, or hands
// back an image that fits the chip; AddressSanitizer watches every read.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "chip/avr_image.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    AvrImage image;
    std::string error;
    if (!ReadAvrImage(data, size, AVR_ATMEGA328P, image, error)) {
        Require(!error.empty() && error.find('\n') == std::string::npos);
        Require(image.flash.empty() && image.eeprom.empty());
        return 0;
    }
    Require(error.empty());
    /* What libsimavr is given must fit, or avr_loadcode aborts. */
    Require(!image.flash.empty() && image.flash.size() <= AVR_ATMEGA328P.flashSize);
    Require(image.eeprom.size() <= AVR_ATMEGA328P.eepromSize);
    Require(image.mmcuName.size() <= 255);
    return 0;
}
