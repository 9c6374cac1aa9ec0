// A chip board's wiring as data: which pins carry the module's bus (4-bit or
// 8-bit parallel, or a PCF8574 backpack on TWI and its bit map), its keys
// (buttons on pins, to ground or to VCC, or voltages on an ADC ladder), its
// rotary encoders, matrix keypads and analog inputs. The named wirings are
// tables of it; a wiring file becomes one line of text (FormatChipWiring)
// that the chip host reads back without libyaml (ParseChipWiring). Both ends
// check it with CheckChipWiring, so a fault is said once, the same way, and
// the host never runs a board it cannot wire. Plain C++: compiled by the
// runner and by the chip host.
#ifndef BRELLIX_CHIP_CHIP_WIRING_H
#define BRELLIX_CHIP_CHIP_WIRING_H

#include <stddef.h>
#include <stdint.h>

#include "chip/chip_mcu.h"
#include "module/lcd_geometry.h"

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
    CHIP_NONE = 0xFF,     /* no pin, no signal, no ADC channel */
    CHIP_PORT_COUNT = 11, /* A-H, J, K, L: pin = port * 8 + bit */
    CHIP_PIN_COUNT = CHIP_PORT_COUNT * 8,
    CHIP_ADC_CHANNELS = CHIP_MCU_ADC_MAX, /* the most a chip has; each chip's own in CHIP_MCUS */
    CHIP_NAME_MAX = 24,                   /* a key's, encoder's, keypad's or input's name, its NUL counted */
    CHIP_KEYS_MAX = 24,
    CHIP_ENCODERS_MAX = 4,
    CHIP_KEYPADS_MAX = 2,
    CHIP_KEYPAD_LINES_MAX = 8, /* rows, and columns, of a keypad */
    CHIP_ANALOGS_MAX = 8,
};
enum : uint16_t { CHIP_WIRING_LINE_MAX = 4096 }; /* FormatChipWiring's line, its NUL counted */

/** A key: a pin (to ground, or to VCC when activeHigh), or a voltage on an
    ADC ladder (adc, mv). name is the scenarios' ("ok", "start"); label what
    the window shows on it. */
struct ChipKeyWire {
    char name[CHIP_NAME_MAX] = "";
    char label[CHIP_NAME_MAX] = "";
    uint8_t pin = CHIP_NONE;
    uint8_t adc = CHIP_NONE;
    uint16_t mv = 0;
    bool activeHigh = false;
};

/** A rotary encoder: quadrature on a and b, steps transitions a detent (4,
    2 or 1); its push button, if any, is the key of the same name. */
struct ChipEncoderWire {
    char name[CHIP_NAME_MAX] = "";
    uint8_t a = CHIP_NONE;
    uint8_t b = CHIP_NONE;
    uint8_t steps = 4;
};

/** A matrix keypad: a row line meets a column line while the key between
    them is held; legends[row][col] names each key (one character). */
struct ChipKeypadWire {
    char name[CHIP_NAME_MAX] = "";
    uint8_t rows[CHIP_KEYPAD_LINES_MAX] = {};
    uint8_t cols[CHIP_KEYPAD_LINES_MAX] = {};
    uint8_t rowCount = 0;
    uint8_t colCount = 0;
    char legends[CHIP_KEYPAD_LINES_MAX][CHIP_KEYPAD_LINES_MAX] = {};
};

/** A voltage on an ADC channel: a potentiometer, a sensor. */
struct ChipAnalogWire {
    char name[CHIP_NAME_MAX] = "";
    uint8_t adc = CHIP_NONE;
    uint16_t mv = 0;
};

struct ChipWiring {
    uint8_t mcu = CHIP_MCU_ATMEGA328P; /* the chip, an index of CHIP_MCUS: its pins are the ones wired */
    uint8_t bus = CHIP_BUS_4BIT;
    uint8_t pins[CHIP_SIGNAL_COUNT]
        = {CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE,
            CHIP_NONE, CHIP_NONE, CHIP_NONE}; /* parallel: each signal's pin; rw none: tied low */
    uint8_t address = 0;                      /* I2C: the backpack's 7-bit address */
    uint8_t bits[8] = {CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE, CHIP_NONE,
        CHIP_NONE};                          /* I2C: the signal on P0-P7 */
    uint16_t referenceMv = 5000;             /* AVcc: a ladder with no key held reads this */
    LcdGeometry display = LCD_GEOMETRY_16X2; /* the module's size */
    ChipKeyWire keys[CHIP_KEYS_MAX];
    uint8_t keyCount = 0;
    ChipEncoderWire encoders[CHIP_ENCODERS_MAX];
    uint8_t encoderCount = 0;
    ChipKeypadWire keypads[CHIP_KEYPADS_MAX];
    uint8_t keypadCount = 0;
    ChipAnalogWire analogs[CHIP_ANALOGS_MAX];
    uint8_t analogCount = 0;
};

/** What a fault is about, so a reader can place it in its file: one of
    these, or a base + the index of the signal, key, encoder, keypad or
    analog input. */
enum : uint8_t {
    CHIP_ITEM_WHOLE,
    CHIP_ITEM_BUS,
    CHIP_ITEM_ADDRESS,
    CHIP_ITEM_REFERENCE,
    CHIP_ITEM_DISPLAY,
    CHIP_ITEM_SIGNAL,
    CHIP_ITEM_KEY = CHIP_ITEM_SIGNAL + CHIP_SIGNAL_COUNT,
    CHIP_ITEM_ENCODER = CHIP_ITEM_KEY + CHIP_KEYS_MAX,
    CHIP_ITEM_KEYPAD = CHIP_ITEM_ENCODER + CHIP_ENCODERS_MAX,
    CHIP_ITEM_ANALOG = CHIP_ITEM_KEYPAD + CHIP_KEYPADS_MAX,
    CHIP_ITEM_COUNT = CHIP_ITEM_ANALOG + CHIP_ANALOGS_MAX,
};

struct ChipWiringFault {
    uint8_t item = CHIP_ITEM_WHOLE;
    char message[200] = "";
};

/** The bits of the common PCF8574 backpack, P0 first: RS, RW, E, the
    backlight, D4-D7; a backpack's bits unless a wiring says others. */
inline constexpr uint8_t CHIP_BACKPACK_BITS[8]
    = {CHIP_RS, CHIP_RW, CHIP_E, CHIP_LIGHT, CHIP_D0 + 4, CHIP_D0 + 5, CHIP_D0 + 6, CHIP_D0 + 7};

/** A wiring by its name (CHIP_WIRINGS) on chip mcu, its pins an Arduino
    board's numbers on that chip; false with the fault for no such name or
    a chip without the board's numbers. */
bool ChipWiringNamed(const char* name, uint8_t mcu, ChipWiring& wiring, ChipWiringFault& fault);

/** Whether the board can be built: every pin on the chip and used once,
    the signals the bus needs, a 7-bit address, ladder voltages below the
    reference, every name and legend used once. False with the fault. */
bool CheckChipWiring(const ChipWiring& wiring, ChipWiringFault& fault);

/** The wiring as one line of text for the chip host's --wiring, into a
    buffer of CHIP_WIRING_LINE_MAX, always enough. */
void FormatChipWiring(const ChipWiring& wiring, char* text, size_t size);
/** A line of FormatChipWiring back, checked; false with the fault. */
bool ParseChipWiring(const char* text, ChipWiring& wiring, ChipWiringFault& fault);

/** A pin of chip mcu as a wiring or a scenario writes it: "PB5" (or "pb5"),
    or the chip's Arduino board's number, "13" or "D13", "A0"; false with
    why in fault. */
bool ChipPinOf(const char* name, uint8_t mcu, uint8_t& pin, ChipWiringFault& fault);
/** The board's LED, its Arduino pin 13 (PB5 on an Uno, PB7 on a Mega);
    false on a chip without Arduino numbers. */
bool ChipLedPin(const ChipWiring& wiring, uint8_t& pin);
/** A pin's name, "PB0", into a buffer of 4; "--" for none. */
void ChipPinName(uint8_t pin, char name[4]);
/** A port's letter ('A'-'H', 'J'-'L') and back; 0 / CHIP_NONE for none. */
char ChipPortLetter(uint8_t port);
uint8_t ChipPortOf(char letter);
/** Whether chip mcu has pin as an I/O pin. */
bool ChipPinOnChip(uint8_t mcu, uint8_t pin);
/** A signal by its name (rs, rw, e, e2, backlight, d0-d7); CHIP_NONE for none. */
uint8_t ChipSignalOf(const char* name);
const char* ChipSignalName(uint8_t signal);
/** A name a wiring may give a key, an encoder, a keypad or an input: a
    letter, then letters, digits, '_' or '-', shorter than CHIP_NAME_MAX. */
bool ChipNameValid(const char* name);
/** The name of a key as scenarios use it: one of the pad's five for its
    name or its label on a keypad shield (plus for up, ok for select, ...),
    else name itself; into a buffer of CHIP_NAME_MAX. */
void ChipKeyCanonical(const char* name, char canonical[CHIP_NAME_MAX]);

/** Everything a scenario can press on a wiring, in one order: its keys,
    then each keypad's keys row by row. */
uint8_t ChipPressableCount(const ChipWiring& wiring);
/** The name a scenario presses the i-th of them by (a key's name, a keypad
    key's legend) into a buffer of CHIP_NAME_MAX. */
void ChipPressableName(const ChipWiring& wiring, uint8_t i, char name[CHIP_NAME_MAX]);
/** Which of them name is (a pad key also by its label); CHIP_NONE for none. */
uint8_t ChipPressableOf(const ChipWiring& wiring, const char* name);
/** The encoder, analog input of that name; CHIP_NONE for none. */
uint8_t ChipEncoderOf(const ChipWiring& wiring, const char* name);
uint8_t ChipAnalogOf(const ChipWiring& wiring, const char* name);

#endif
