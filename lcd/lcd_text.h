// Text primitives: the whole display interface of the device-side code.
// Each write goes to the panel that g_pLcdDlg designates; with no panel set
// they write nothing. Includes only <stdint.h> and lcd_flash.h.
#ifndef BRELLIX_LCD_TEXT_H
#define BRELLIX_LCD_TEXT_H

#include <stdint.h>

#include "lcd_flash.h"

/** Write one character at (col, row); positions fold to the panel. */
void LcdPutChar(uint8_t col, uint8_t row, uint8_t ch);
/** Write a zero-terminated string left to right; past column 15 it wraps
    to column 0 of the same row. No padding, no clipping. */
void LcdPutString(uint8_t col, uint8_t row, const char* str);
/** The same for text kept in flash (LCD_TEXT, LcdFlashTextOf). */
#if defined(__AVR__)
void LcdPutString(uint8_t col, uint8_t row, const LcdFlashText* text);
#else
inline void LcdPutString(uint8_t col, uint8_t row, const LcdFlashText* text)
{
    LcdPutString(col, row, reinterpret_cast<const char*>(text));
}
#endif
/** Write a space into all 32 cells, column by column, row 0 before row 1. */
void LcdClear();
/** Write value mod 100 as exactly two decimal digits at col and col + 1. */
void LcdPutNum2(uint8_t col, uint8_t row, uint8_t value);

#endif
