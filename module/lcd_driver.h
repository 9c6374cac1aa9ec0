// The firmware's driver of the character-LCD module in 4-bit mode, over a bus
// of a few function pointers: the standard start, characters at (col, row),
// CGRAM glyphs, and each instruction's execution time waited out, so nothing
// reaches the controller while it is busy. The same driver runs a module on
// real pins and, through LcdModelBus, the model. Includes only <stdint.h>.
#ifndef BRELLIX_MODULE_LCD_DRIVER_H
#define BRELLIX_MODULE_LCD_DRIVER_H

#include <stdint.h>

/** The pins a bus sets, as bits of one byte: D7-D4 in bits 7-4, as the
    controller takes them in 4-bit mode. */
enum : uint8_t {
    LCD_PIN_RS = 0x01,
    LCD_PIN_RW = 0x02,
    LCD_PIN_E = 0x04,
    LCD_PIN_DATA = 0xF0, /* D7-D4 */
};

/** The module's pins as a board (or the model) drives them. */
struct LcdBus {
    /** Drive RS, RW, E and D7-D4 to the LCD_PIN_* bits of pins. */
    void (*setPins)(void* ctx, uint8_t pins);
    /** The levels the module drives on D7-D4 (bits 7-4) while RW and E are high. */
    uint8_t (*readData)(void* ctx);
    /** Wait at least ns nanoseconds. */
    void (*waitNs)(void* ctx, uint32_t ns);
    void* ctx;
};

/** Waits of the 4-bit start, E's pulse, and the power-up wait before it. */
enum : uint32_t {
    LCD_DRIVER_POWER_UP_NS = 40000000UL,   /* Vcc up to the first nibble */
    LCD_DRIVER_START_FIRST_NS = 4100000UL, /* after the first nibble 3 */
    LCD_DRIVER_START_NEXT_NS = 100000UL,   /* after the second */
    LCD_DRIVER_E_HIGH_NS = 450UL,          /* E pulse width */
    LCD_DRIVER_E_LOW_NS = 550UL,           /* E low before the next rise (1 us cycle) */
};

/** A driver on one bus: the bus, and where the address counter stands. */
struct LcdDriver {
    const LcdBus* bus;
    uint8_t address;   /* the DDRAM address the counter holds, when known */
    bool addressKnown; /* false until a DDRAM address is set */
};

/** The standard 4-bit start from any bus state: after the power-up wait,
    nibbles 3, 3, 3, 2, then function set 0x28 (4 bits, two lines, 5x8),
    display on 0x0C (cursor and blink off), clear, entry mode 0x06. */
void LcdDriverStart(LcdDriver* driver, const LcdBus* bus);
/** One instruction byte as two nibbles, then its execution time: 1.52 ms
    for clear and return home, 37 us for the others. */
void LcdDriverInstruction(LcdDriver* driver, uint8_t code);
/** One data byte to the RAM last named, then 37 us. */
void LcdDriverData(LcdDriver* driver, uint8_t data);
/** Character ch at (col, row) of the 16x2 glass; the DDRAM address is set
    only when the counter is not already there. */
void LcdDriverPutChar(LcdDriver* driver, uint8_t col, uint8_t row, uint8_t ch);
/** CGRAM glyph code & 7 from 8 rows of 5 dots; the counter returns to its
    DDRAM address afterwards. */
void LcdDriverDefineChar(LcdDriver* driver, uint8_t code, const uint8_t rows[8]);

#endif
