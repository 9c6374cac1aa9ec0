// A glass of any size read cell by cell through its geometry.
#include "lcd_glass.h"

// Turns a glass cell into a controller, line and position through LcdGeometryPlace, then asks that
// controller for the code or dots; the cursor takes the opposite path, from controller back to
// cell.
const LcdController& LcdGlassController(const LcdGlass& glass, uint8_t col, uint8_t row)
{
    const LcdCellPlace place = LcdGeometryPlace(glass.geometry, col, row);
    // Without a second controller the first one answers for its cells too, so controllers[0] must
    // be set.
    return *glass.controllers[place.controller != 0 && glass.controllers[1] != nullptr ? 1 : 0];
}

uint8_t LcdGlassCellCode(const LcdGlass& glass, uint8_t col, uint8_t row)
{
    const LcdCellPlace place = LcdGeometryPlace(glass.geometry, col, row);
    const LcdController& lcd = LcdGlassController(glass, col, row);
    if (!lcd.m_displayOn || !lcd.IsLineShown(place.line))
        return 0x20;
    return lcd.LineCode(place.line, place.position);
}

void LcdGlassCellDots(const LcdGlass& glass, uint8_t col, uint8_t row, uint64_t nowNs, uint8_t rows[LCD_GLYPH_ROWS])
{
    const LcdCellPlace place = LcdGeometryPlace(glass.geometry, col, row);
    LcdGlassController(glass, col, row).PlaceDots(place.line, place.position, nowNs, rows);
}

bool LcdGlassCursorCell(const LcdGlass& glass, uint8_t controller, uint8_t* col, uint8_t* row)
{
    const LcdController* lcd = glass.controllers[controller];
    LcdCellPlace place = {controller, 0, 0};
    // The order matters: CursorPlace fills in the line and position that LcdGeometryCellAt then
    // searches for.
    return lcd != nullptr && lcd->CursorPlace(&place.line, &place.position)
        && LcdGeometryCellAt(glass.geometry, place, col, row);
}
