// An AVR firmware's ELF read as a programmer writing its Intel HEX would:
// the file bytes of each loadable segment at its physical (load) address,
// into the flash and the EEPROM of the chip, or one line saying why the
// chip cannot be flashed with it. Bytes in memory in, no file, no libelf:
// plain C++ that the runner's check and the chip host both compile.
#ifndef BRELLIX_CHIP_AVR_IMAGE_H
#define BRELLIX_CHIP_AVR_IMAGE_H

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

/** The memories of the chip an image is flashed into. */
struct AvrChip {
    const char* name; /* as messages say it: "ATmega328P" */
    uint32_t flashSize;
    uint32_t eepromSize;
    uint32_t ramSize = 0; /* 0: not checked */
    uint8_t arch = 0;     /* the core family, 5 for avr5; 0: any */
};

inline constexpr AvrChip AVR_ATMEGA328P = {"ATmega328P", 32768, 1024, 2048, 5};

/** Far above what 32 KiB of flash and its debug sections need: a larger
    file is no firmware for these chips, and is not read whole. */
inline constexpr uint64_t AVR_ELF_SIZE_MAX = 64ull << 20;

struct AvrImage {
    std::vector<uint8_t> flash;  /* from address 0 to the last byte written, 0xFF (erased) between */
    std::vector<uint8_t> eeprom; /* likewise, from EEPROM address 0 */
    uint64_t dataSize = 0;       /* RAM the start-up code fills from flash (.data) */
    uint64_t bssSize = 0;        /* RAM it clears or leaves (.bss, .noinit) */
    std::string mmcuName;        /* the chip a .mmcu section names; empty without one */
    uint32_t mmcuHz = 0;         /* the clock it names; 0 without */
    uint8_t arch = 0;            /* the core family its e_flags name (5: avr5); 0 when they name none */
};

/** The image in an ELF file's bytes for chip; false with error (what is
    wrong, without the file's name) when it is no linked AVR firmware, is
    damaged, or does not fit the chip. */
bool ReadAvrImage(const uint8_t* bytes, size_t size, const AvrChip& chip, AvrImage& image, std::string& error);

/** What a .mmcu section names (the chip, its clock; empty and 0 without),
    before the chip is known; false when the file is no AVR firmware at all
    (ReadAvrImage then says why). */
bool ReadAvrMmcu(const uint8_t* bytes, size_t size, std::string& name, uint32_t& hz);

#endif
