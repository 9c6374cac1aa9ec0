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
/** Define custom character code & 7 (0-7; 8-15 show the same eight, so
    any code folds to its low three bits) from 8 dot rows, top first, the
    low five bits of each used, bit 4 the leftmost column. Every cell
    showing that code changes at once. In a file of its own: a firmware
    that never calls it links nothing of it. */
void LcdDefineChar(uint8_t code, const uint8_t rows[8]);
/** The same for rows kept in flash (LCD_GLYPH, LcdFlashGlyphOf). */
#if defined(__AVR__)
void LcdDefineChar(uint8_t code, const LcdFlashGlyph* glyph);
#else
inline void LcdDefineChar(uint8_t code, const LcdFlashGlyph* glyph)
{
    LcdDefineChar(code, reinterpret_cast<const uint8_t*>(glyph));
}
#endif
/** Write value mod 100 as exactly two decimal digits at col and col + 1. */
void LcdPutNum2(uint8_t col, uint8_t row, uint8_t value);

#endif
