// The AVR chips a chip firmware runs on, as data: each one's name as
// messages say it and as libsimavr makes it, its memories and core, its
// I/O pins, which pin carries each ADC channel, the TWI, UART0 and INT0/1,
// and how an Arduino board numbers its pins. Everything that differs
// between chips is here, so the wiring check, the ELF check and the chip
// host read one table. Plain C++: compiled by the runner and the chip host.
#ifndef BRELLIX_CHIP_CHIP_MCU_H
#define BRELLIX_CHIP_CHIP_MCU_H

#include <stddef.h>
#include <stdint.h>

enum : uint8_t {
    CHIP_MCU_PORTS = 11,    /* A-H, J, K, L: pin = port * 8 + bit */
    CHIP_MCU_ADC_MAX = 16,  /* ADC0-ADC15, the most a chip here has */
    CHIP_MCU_NONE = 0xFF,   /* no pin, no chip: as CHIP_NONE */
    CHIP_MCU_ATMEGA328P = 0 /* the default: the Uno's chip */
};

struct ChipMcu {
    const char* name;   /* as messages say it: "ATmega2560" */
    const char* simavr; /* as --mcu, a wiring's mcu: and avr_make_mcu_by_name take it: "atmega2560" */
    uint32_t flashSize;
    uint32_t ramSize;
    uint32_t eepromSize;
    uint8_t arch;                      /* the core family an ELF's e_flags name: 5 for avr5, 51, 6, 25 */
    uint8_t ioPins[CHIP_MCU_PORTS];    /* each port's bits that are I/O pins; 0: no such port */
    uint8_t reset;                     /* the port pin that is the reset, or none (a pin of its own) */
    uint8_t adcCount;                  /* ADC0 to ADC(count-1) */
    uint8_t adcPins[CHIP_MCU_ADC_MAX]; /* each channel's pin; none for a channel without one */
    uint8_t sda, scl;                  /* the TWI's, none without one */
    uint8_t rxd, txd;                  /* UART0's, none without one */
    uint8_t eimsk;                     /* the external interrupts' mask register (data address); 0: none */
    const uint8_t* arduino;            /* an Arduino board's pin numbers, 0 to arduinoCount-1; null: none */
    uint8_t arduinoCount;
    uint8_t arduinoA0; /* the number of A0; A0-A(analogCount-1) follow it */
    const char* board; /* the board messages name for the numbers: "Uno", "Mega" */
};

extern const ChipMcu CHIP_MCUS[];
extern const uint8_t CHIP_MCU_COUNT;

/** The chip by --mcu's name (any case); CHIP_MCU_NONE for none. */
uint8_t ChipMcuOf(const char* name);
/** The chip's entry; the ATmega328P's for an index past the table. */
const ChipMcu& ChipMcuAt(uint8_t mcu);
/** The names --mcu takes, "atmega328p, atmega168, ...", into text. */
void ChipMcuNames(char* text, size_t size);
/** An architecture's name as avr-gcc gives it: 5 is "avr5", 51 "avr51". */
void ChipArchName(uint8_t arch, char name[8]);

#endif
