/* The module's 4-bit protocol with the waits its datasheet gives: 37 us
 * after most instructions, 1.52 ms after clear and home. */
#include "lcd.h"

#include <avr/io.h>
#include <util/delay.h>

#define LCD_RS PB0
#define LCD_E PB1
#define LCD_LIGHT PB2

static void lcd_nibble(uint8_t nibble, uint8_t rs)
{
    if (rs)
        PORTB |= 1 << LCD_RS;
    else
        PORTB &= (uint8_t) ~(1 << LCD_RS);
    PORTD = (uint8_t)((PORTD & 0x0F) | (nibble << 4));
    PORTB |= 1 << LCD_E; /* the module takes the nibble on E's falling edge */
    _delay_us(1);
    PORTB &= (uint8_t) ~(1 << LCD_E);
}

static void lcd_write(uint8_t byte, uint8_t rs)
{
    lcd_nibble(byte >> 4, rs);
    lcd_nibble(byte & 0x0F, rs);
    _delay_us(50);
}

static void lcd_command(uint8_t code)
{
    lcd_write(code, 0);
    if (code < 4)
        _delay_ms(2); /* clear and home */
}

void lcd_init(void)
{
    DDRB |= (1 << LCD_RS) | (1 << LCD_E) | (1 << LCD_LIGHT);
    DDRD |= 0xF0;
    PORTB |= 1 << LCD_LIGHT;
    _delay_ms(50);      /* the module's own power-on */
    lcd_nibble(0x3, 0); /* 8-bit mode three times, whatever state it was in */
    _delay_ms(5);
    lcd_nibble(0x3, 0);
    _delay_us(150);
    lcd_nibble(0x3, 0);
    _delay_us(150);
    lcd_nibble(0x2, 0); /* then 4-bit */
    _delay_us(50);
    lcd_command(0x28); /* 4-bit, two lines, 5x8 dots */
    lcd_command(0x0C); /* display on, no cursor, no blink */
    lcd_command(0x06); /* the address counts up, no shift */
    lcd_command(0x01);
}

void lcd_define_glyph(uint8_t code, const uint8_t rows[8])
{
    lcd_command((uint8_t)(0x40 | (code & 7) << 3));
    for (uint8_t r = 0; r < 8; ++r)
        lcd_write(rows[r], 1);
}

void lcd_print(uint8_t col, uint8_t row, const char* text)
{
    lcd_command((uint8_t)(0x80 | (row ? 0x40 : 0x00) | col));
    while (*text)
        lcd_write((uint8_t)*text++, 1);
}
