/* A small driver for a 16x2 character module on its 4-bit bus, wired as on
 * the keypad shield: RS PB0, E PB1, D4-D7 PD4-PD7, backlight PB2, RW tied
 * to ground (so the driver never reads the busy flag: it waits instead). */
#ifndef SHIELD_TIMER_LCD_H
#define SHIELD_TIMER_LCD_H

#include <stdint.h>

/** Power-on: the module's 4-bit start, two lines, display on, cleared. */
void lcd_init(void);
/** Define glyph code (0-7) from its 8 rows of 5 dots; shown as code or code+8. */
void lcd_define_glyph(uint8_t code, const uint8_t rows[8]);
/** Write text from col, row on; stops at the string's end. */
void lcd_print(uint8_t col, uint8_t row, const char* text);

#endif
