// A module's glass as data: its columns and rows, and where each cell sits
// on the lines of its controller (or, for a 40x4, of its two controllers),
// as real modules wire them. One, two or four rows: a 1-line module shows its
// controller's first line (a 16x1 "split" module shows two 8-cell halves on
// both lines); two rows are the two lines; four rows are the two lines and
// then the same two lines again from the column after the last one shown.
// Includes only <stdint.h>; no heap.
#ifndef BRELLIX_MODULE_LCD_GEOMETRY_H
#define BRELLIX_MODULE_LCD_GEOMETRY_H

#include <stdint.h>

enum : uint8_t {
    LCD_GEOMETRY_COLS_MAX = 40,
    LCD_GEOMETRY_ROWS_MAX = 4,
    LCD_GEOMETRY_CELLS_MAX = 160,
    LCD_GEOMETRY_NAME_MAX = 12, /* "16x1-split" and its terminator */
};

struct LcdGeometry {
    uint8_t cols;
    uint8_t rows;
    bool split; /* a 16x1 wired as two 8-cell halves, one on each line */
};

/** The module every engine firmware drives: 16 columns, 2 rows. */
static constexpr LcdGeometry LCD_GEOMETRY_16X2 = {16, 2, false};

/** Where a cell of the glass is kept: which controller (1 only for rows 2
    and 3 of a 40x4), which of its lines, and the place on that line the
    display window shows first at no shift. */
struct LcdCellPlace {
    uint8_t controller;
    uint8_t line;
    uint8_t position;
};

/** The sizes a module comes in, for messages: "8x1, 8x2, 16x1, ...". */
extern const char* const g_lcdGeometryNames;

/** A size by its name ("20x4", "16x1-split"); false, *out untouched, for
    any other text or null. */
bool ParseLcdGeometry(const char* name, LcdGeometry* out);
/** The size's name into out (LCD_GEOMETRY_NAME_MAX bytes). */
void LcdGeometryName(const LcdGeometry& geometry, char* out);
/** Whether two geometries are the same size and wiring. */
bool LcdGeometrySame(const LcdGeometry& a, const LcdGeometry& b);

/** Cells in all, cols x rows. */
inline uint16_t LcdGeometryCells(const LcdGeometry& geometry)
{
    return static_cast<uint16_t>(geometry.cols * geometry.rows);
}
/** How many controllers drive it: 2 for a 40x4, else 1. */
inline uint8_t LcdGeometryControllers(const LcdGeometry& geometry)
{
    return geometry.rows == 4 && geometry.cols == 40 ? 2 : 1;
}

/** Where cell (col, row) is kept; col and row within the geometry. */
LcdCellPlace LcdGeometryPlace(const LcdGeometry& geometry, uint8_t col, uint8_t row);
/** The cell that shows a place, or false when the glass shows it nowhere. */
bool LcdGeometryCellAt(const LcdGeometry& geometry, const LcdCellPlace& place, uint8_t* col, uint8_t* row);

#endif
