// A bar graph from custom characters (docs/engine.md quotes it): glyphs 0-4
// light 1-5 columns from the left, so a cell shows a fifth of a bar's step.
#include "lcd/lcd_text.h"

static const uint8_t kBars[5][8] LCD_FLASH = {
    {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10},
    {0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18},
    {0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C},
    {0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E, 0x1E},
    {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F},
};

/* Once, in MenuSetup: the five glyphs into codes 0-4. */
void BarGraphSetup()
{
    for (uint8_t code = 0; code < 5; ++code)
        LcdDefineChar(code, LcdFlashGlyphOf(kBars[code]));
}

/* A bar of `fifths` fifths of a cell (0-80) over the 16 cells of row. */
void BarGraphPut(uint8_t row, uint8_t fifths)
{
    for (uint8_t col = 0; col < 16; ++col) {
        if (fifths >= 5) {
            LcdPutChar(col, row, 4); /* a full cell */
            fifths = static_cast<uint8_t>(fifths - 5);
        } else if (fifths > 0) {
            LcdPutChar(col, row, static_cast<uint8_t>(fifths - 1));
            fifths = 0;
        } else {
            LcdPutChar(col, row, ' ');
        }
    }
}
