/* A 16x2 module behind a PCF8574 backpack at 0x27 (P0 RS, P1 RW, P2 E,
 * P3 backlight, P4-P7 D4-D7), as the firmwares here drive it: 4-bit
 * writes, fixed waits, no busy flag. */
#ifndef LCD_I2C_H
#define LCD_I2C_H

#include <stdint.h>
#include <util/delay.h>

#include "../twi_expander.h"

enum { LCD_ADDRESS = 0x27, LCD_RS = 0x01, LCD_E = 0x04, LCD_LIGHT = 0x08 };

static inline void LcdNibble(uint8_t nibble, uint8_t rs)
{
    const uint8_t bits = (uint8_t)((nibble << 4) | LCD_LIGHT | (rs ? LCD_RS : 0));
    ExpanderWrite(LCD_ADDRESS, bits | LCD_E);
    ExpanderWrite(LCD_ADDRESS, bits);
}

static inline void LcdByte(uint8_t byte, uint8_t rs)
{
    LcdNibble(byte >> 4, rs);
    LcdNibble(byte & 0x0F, rs);
    _delay_us(50);
}

static inline void LcdCommand(uint8_t code)
{
    LcdByte(code, 0);
    if (code < 4)
        _delay_ms(2); /* clear and home take 1.52 ms */
}

static inline void LcdInit(void)
{
    TwiInit();
    ExpanderWrite(LCD_ADDRESS, LCD_LIGHT);
    _delay_ms(50);
    for (uint8_t i = 0; i < 3; ++i) {
        LcdNibble(0x3, 0);
        _delay_ms(5);
    }
    LcdNibble(0x2, 0);
    _delay_us(50);
    LcdCommand(0x28); /* 4 bits, two lines */
    LcdCommand(0x0C); /* display on, no cursor */
    LcdCommand(0x06); /* increment */
    LcdCommand(0x01);
}

/* text at row, col, then spaces to the row's end so nothing old stays. */
static inline void LcdLine(uint8_t row, uint8_t col, const char* text)
{
    LcdCommand((uint8_t)(0x80 | (row ? 0x40 : 0x00) | col));
    while (*text && col < 16) {
        LcdByte((uint8_t)*text++, 1);
        ++col;
    }
    while (col++ < 16)
        LcdByte(' ', 1);
}

/* value in decimal, a '-' before a negative one, into out (7 bytes). */
static inline void LcdNumber(int16_t value, char* out)
{
    char digits[6];
    uint8_t n = 0;
    uint16_t magnitude = (uint16_t)(value < 0 ? -value : value);
    do {
        digits[n++] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *out++ = '-';
    while (n)
        *out++ = digits[--n];
    *out = '\0';
}

#endif
