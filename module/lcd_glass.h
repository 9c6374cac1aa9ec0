// What a module of any size shows: its geometry over its controller (two
// for a 40x4), cell by cell, and whether its backlight is on. The renderer,
// the chip host's panel line and the notes read the glass through here.
// Includes only <stdint.h> and the module's headers; no heap.
#ifndef BRELLIX_MODULE_LCD_GLASS_H
#define BRELLIX_MODULE_LCD_GLASS_H

#include <stdint.h>

#include "lcd_controller.h"
#include "lcd_geometry.h"

struct LcdGlass {
    LcdGeometry geometry;
    const LcdController* controllers[2]; /* [1] only for a 40x4's rows 2 and 3 */
    bool lit;                            /* the backlight */
};

/** The 16x2 glass of one controller, lit. */
inline LcdGlass LcdGlassOf(const LcdController& lcd)
{
    return {LCD_GEOMETRY_16X2, {&lcd, nullptr}, true};
}

/** The controller that keeps cell (col, row). */
const LcdController& LcdGlassController(const LcdGlass& glass, uint8_t col, uint8_t row);
/** The code a cell shows through the display shift; 0x20 where the module
    shows nothing (its display off, or its line not driven). */
uint8_t LcdGlassCellCode(const LcdGlass& glass, uint8_t col, uint8_t row);
/** The 8 dot rows a cell shows at nowNs: glyph, cursor, blink. */
void LcdGlassCellDots(const LcdGlass& glass, uint8_t col, uint8_t row, uint64_t nowNs, uint8_t rows[LCD_GLYPH_ROWS]);
/** The cell under a controller's cursor; false when it is on no cell of the
    glass (or the counter names CGRAM). */
bool LcdGlassCursorCell(const LcdGlass& glass, uint8_t controller, uint8_t* col, uint8_t* row);

#endif
