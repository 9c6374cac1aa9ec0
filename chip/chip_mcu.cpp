// The chips libsimavr models that a board here can carry, and their pins
// as each datasheet and Arduino's board files give them.
#include "chip/chip_mcu.h"

#include <stdio.h>
#include <string.h>
#include <strings.h>

namespace {

constexpr uint8_t NO = CHIP_MCU_NONE;

constexpr uint8_t P(char port, uint8_t bit)
{
    return static_cast<uint8_t>((port >= 'J' ? port - 'A' - 1 : port - 'A') * 8 + bit);
}

/* The Uno's numbers: D0-D7 PD0-PD7, D8-D13 PB0-PB5, A0-A5 (D14-D19) PC0-PC5. */
const uint8_t UNO[]
    = {P('D', 0), P('D', 1), P('D', 2), P('D', 3), P('D', 4), P('D', 5), P('D', 6), P('D', 7), P('B', 0), P('B', 1),
        P('B', 2), P('B', 3), P('B', 4), P('B', 5), P('C', 0), P('C', 1), P('C', 2), P('C', 3), P('C', 4), P('C', 5)};

/* The Mega's numbers, 0-69: A0-A7 (D54-D61) PF0-PF7, A8-A15 (D62-D69) PK0-PK7. */
const uint8_t MEGA[]
    = {P('E', 0), P('E', 1), P('E', 4), P('E', 5), P('G', 5), P('E', 3), P('H', 3), P('H', 4), P('H', 5), P('H', 6),
        P('B', 4), P('B', 5), P('B', 6), P('B', 7), P('J', 1), P('J', 0), P('H', 1), P('H', 0), P('D', 3), P('D', 2),
        P('D', 1), P('D', 0), P('A', 0), P('A', 1), P('A', 2), P('A', 3), P('A', 4), P('A', 5), P('A', 6), P('A', 7),
        P('C', 7), P('C', 6), P('C', 5), P('C', 4), P('C', 3), P('C', 2), P('C', 1), P('C', 0), P('D', 7), P('G', 2),
        P('G', 1), P('G', 0), P('L', 7), P('L', 6), P('L', 5), P('L', 4), P('L', 3), P('L', 2), P('L', 1), P('L', 0),
        P('B', 3), P('B', 2), P('B', 1), P('B', 0), P('F', 0), P('F', 1), P('F', 2), P('F', 3), P('F', 4), P('F', 5),
        P('F', 6), P('F', 7), P('K', 0), P('K', 1), P('K', 2), P('K', 3), P('K', 4), P('K', 5), P('K', 6), P('K', 7)};

/* The Uno's family (28 pins): B, C0-C5 (PC6 the reset), D; ADC6 and ADC7
   have no port pin. */
constexpr ChipMcu UnoFamily(
    const char* name, const char* simavr, uint32_t flash, uint32_t ram, uint32_t eeprom, uint8_t arch)
{
    return {name, simavr, flash, ram, eeprom, arch, {0, 0xFF, 0x3F, 0xFF}, P('C', 6), 8,
        {P('C', 0), P('C', 1), P('C', 2), P('C', 3), P('C', 4), P('C', 5), NO, NO}, P('C', 4), P('C', 5), P('D', 0),
        P('D', 1), 0x3D, UNO, sizeof UNO, 14, "Uno"};
}

/* The 40-pin family: A-D whole, ADC on port A, TWI on PC1/PC0. No one
   Arduino numbering is theirs: their pins go by port names. */
constexpr ChipMcu Dip40Family(
    const char* name, const char* simavr, uint32_t flash, uint32_t ram, uint32_t eeprom, uint8_t arch)
{
    return {name, simavr, flash, ram, eeprom, arch, {0xFF, 0xFF, 0xFF, 0xFF}, NO, 8,
        {P('A', 0), P('A', 1), P('A', 2), P('A', 3), P('A', 4), P('A', 5), P('A', 6), P('A', 7)}, P('C', 1), P('C', 0),
        P('D', 0), P('D', 1), 0x3D, nullptr, 0, 0, nullptr};
}

/* The Mega's (100 pins): A-L but I, G0-G5; ADC on F and K. */
constexpr ChipMcu MegaFamily(const char* name, const char* simavr, uint32_t flash, uint8_t arch)
{
    return {name, simavr, flash, 8192, 4096, arch, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF},
        NO, 16,
        {P('F', 0), P('F', 1), P('F', 2), P('F', 3), P('F', 4), P('F', 5), P('F', 6), P('F', 7), P('K', 0), P('K', 1),
            P('K', 2), P('K', 3), P('K', 4), P('K', 5), P('K', 6), P('K', 7)},
        P('D', 1), P('D', 0), P('E', 0), P('E', 1), 0x3D, MEGA, sizeof MEGA, 54, "Mega"};
}

} // namespace

/* The ATmega328P first: the default. */
const ChipMcu CHIP_MCUS[] = {
    UnoFamily("ATmega328P", "atmega328p", 32768, 2048, 1024, 5),
    UnoFamily("ATmega168", "atmega168", 16384, 1024, 512, 5),
    UnoFamily("ATmega88", "atmega88", 8192, 1024, 512, 4),
    UnoFamily("ATmega48", "atmega48", 4096, 512, 256, 4),
    MegaFamily("ATmega2560", "atmega2560", 262144, 6),
    MegaFamily("ATmega1280", "atmega1280", 131072, 51),
    Dip40Family("ATmega1284P", "atmega1284p", 131072, 16384, 4096, 51),
    Dip40Family("ATmega644P", "atmega644p", 65536, 4096, 2048, 5),
    Dip40Family("ATmega324P", "atmega324p", 32768, 2048, 1024, 5),
    Dip40Family("ATmega164P", "atmega164p", 16384, 1024, 512, 5),
    /* The tinies: a USI but no TWI, no UART; their external interrupt's
       level is left as libsimavr has it (no EIMSK). 14 pins: PA0-PA7, PB0-PB2, the reset on
       PB3; 8 pins: PB0-PB4, the reset on PB5. */
    {"ATtiny84", "attiny84", 8192, 512, 512, 25, {0xFF, 0x07}, P('B', 3), 8,
        {P('A', 0), P('A', 1), P('A', 2), P('A', 3), P('A', 4), P('A', 5), P('A', 6), P('A', 7)}, NO, NO, NO, NO, 0,
        nullptr, 0, 0, nullptr},
    {"ATtiny85", "attiny85", 8192, 512, 512, 25, {0, 0x1F}, P('B', 5), 4, {P('B', 5), P('B', 2), P('B', 4), P('B', 3)},
        NO, NO, NO, NO, 0, nullptr, 0, 0, nullptr},
};
const uint8_t CHIP_MCU_COUNT = sizeof CHIP_MCUS / sizeof CHIP_MCUS[0];

uint8_t ChipMcuOf(const char* name)
{
    for (uint8_t m = 0; m < CHIP_MCU_COUNT; ++m)
        if (strcasecmp(name, CHIP_MCUS[m].simavr) == 0)
            return m;
    return CHIP_MCU_NONE;
}

const ChipMcu& ChipMcuAt(uint8_t mcu)
{
    return CHIP_MCUS[mcu < CHIP_MCU_COUNT ? mcu : 0];
}

void ChipMcuNames(char* text, size_t size)
{
    size_t used = 0;
    if (size != 0)
        text[0] = '\0';
    for (uint8_t m = 0; m < CHIP_MCU_COUNT && used < size; ++m) {
        const int written = snprintf(text + used, size - used, "%s%s", m == 0 ? "" : ", ", CHIP_MCUS[m].simavr);
        used += written > 0 ? static_cast<size_t>(written) : 0;
    }
}

void ChipArchName(uint8_t arch, char name[8])
{
    snprintf(name, 8, "avr%u", arch);
}
