// A chip board's wiring as data: which pins carry the module's bus (4-bit or
// 8-bit parallel, or a PCF8574 backpack on TWI and its bit map) and where
// each key is (a pin to ground, or a voltage on an ADC ladder). The named
// wirings are tables of it; a wiring file becomes one line of text
// (FormatChipWiring) that the chip host reads back without libyaml
// (ParseChipWiring). Both ends check it with CheckChipWiring, so a fault
// is said once, the same way, and the host never runs a board it cannot
// wire. Plain C++: compiled by the runner and by the chip host.
#ifndef BRELLIX_CHIP_CHIP_WIRING_H
#define BRELLIX_CHIP_CHIP_WIRING_H

#include <stddef.h>
#include <stdint.h>

#include "module/lcd_geometry.h"

enum ChipKey : uint8_t { CHIP_KEY_PLUS, CHIP_KEY_MINUS, CHIP_KEY_SWITCH, CHIP_KEY_OK, CHIP_KEY_CANCEL, CHIP_KEY_COUNT };

enum ChipBus : uint8_t { CHIP_BUS_4BIT, CHIP_BUS_8BIT, CHIP_BUS_I2C, CHIP_BUS_COUNT };

/** The module's signals, as a wiring names them. */
enum ChipSignal : uint8_t {
    CHIP_RS,
    CHIP_RW,
    CHIP_E,
    CHIP_LIGHT,
    CHIP_D0,
    CHIP_D7 = CHIP_D0 + 7,
    CHIP_E2, /* a 40x4's second controller, rows 2 and 3 */
    CHIP_SIGNAL_COUNT,
};

enum : uint8_t {
    CHIP_NONE = 0xFF,          /* no pin, no signal, no ADC channel */
    CHIP_PORTS = 3,            /* B, C, D: pin = port * 8 + bit */
    CHIP_ADC_CHANNELS = 8,     /* ADC0-ADC7 (ADC6, ADC7: analogue only) */
    CHIP_SDA = 1 * 8 + 4,      /* PC4: the TWI's data */
    CHIP_SCL = 1 * 8 + 5,      /* PC5: the TWI's clock */
    CHIP_RESET_PIN = 1 * 8 + 6 /* PC6: the chip's reset */
};

/** A key: a pin pulled to ground (pin), or a voltage on an ADC ladder (adc, mv). */
struct ChipKeyWire {
    uint8_t pin = CHIP_NONE;
    uint8_t adc = CHIP_NONE;
    uint16_t mv = 0;
};

struct ChipWiring {
    uint8_t bus = CHIP_BUS_4BIT;
    uint8_t pins[CHIP_SIGNAL_COUNT]
        = {CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE,
            CHIP_NONE, CHIP_NONE, CHIP_NONE}; /* parallel: each signal's pin; rw none: tied low */
    uint8_t address = 0;                      /* I2C: the backpack's 7-bit address */
    uint8_t bits[8] = {CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE,
        CHIP_NONE};              /* I2C: the signal on P0-P7 */
    uint16_t referenceMv = 5000; /* AVcc: a ladder with no key held reads this */
    ChipKeyWire keys[CHIP_KEY_COUNT];
    LcdGeometry display = LCD_GEOMETRY_16X2; /* the module's size */
};

/** What a fault is about, so the runner can place it in the file: one of
    these, or CHIP_ITEM_SIGNAL + signal, CHIP_ITEM_KEY + key. */
enum : uint8_t {
    CHIP_ITEM_WHOLE,
    CHIP_ITEM_BUS,
    CHIP_ITEM_ADDRESS,
    CHIP_ITEM_REFERENCE,
    CHIP_ITEM_DISPLAY,
    CHIP_ITEM_SIGNAL,
    CHIP_ITEM_KEY = CHIP_ITEM_SIGNAL + CHIP_SIGNAL_COUNT,
};

struct ChipWiringFault {
    uint8_t item = CHIP_ITEM_WHOLE;
    char message[160] = "";
};

/** A wiring by its name (CHIP_WIRINGS); false for no such name. */
bool ChipWiringNamed(const char* name, ChipWiring& wiring);

/** Whether the board can be built: every pin on the chip and used once,
    the signals the bus needs, a 7-bit address, ladder voltages below the
    reference. False with the fault. */
bool CheckChipWiring(const ChipWiring& wiring, ChipWiringFault& fault);

/** The wiring as one line of text for the chip host's --wiring; size 512 is
    always enough. */
void FormatChipWiring(const ChipWiring& wiring, char* text, size_t size);
/** A line of FormatChipWiring back, checked; false with the fault. */
bool ParseChipWiring(const char* text, ChipWiring& wiring, ChipWiringFault& fault);

/** "PB0" (or "pb0") as a pin; false with why in fault. */
bool ChipPinOf(const char* name, uint8_t& pin, ChipWiringFault& fault);
/** A pin's name, "PB0", into a buffer of 4. */
void ChipPinName(uint8_t pin, char name[4]);
/** A signal by its name (rs, rw, e, e2, backlight, d0-d7); CHIP_NONE for none. */
uint8_t ChipSignalOf(const char* name);
const char* ChipSignalName(uint8_t signal);
/** The key a name stands for (plus, minus, switch, ok, cancel, or up, down,
    right, select, left); false for none. */
bool ChipKeyOf(const char* name, ChipKey& key);
const char* ChipKeyName(uint8_t key);

#endif
