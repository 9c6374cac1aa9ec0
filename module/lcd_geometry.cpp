// The sizes by name and each cell's place on its controller's lines.
#include "lcd_geometry.h"

namespace {

// One row ties a name to the geometry it stands for, so lookups in both directions read the same
// table.
struct NamedGeometry {
    const char* name;
    LcdGeometry geometry;
};

// LcdGeometryName copies a name without a length check, so a new one must fit
// LCD_GEOMETRY_NAME_MAX with its terminator. g_lcdGeometryNames repeats the names by hand and has
// to follow.
const NamedGeometry kSizes[] = {
    {"8x1", {8, 1, false}},
    {"8x2", {8, 2, false}},
    {"16x1", {16, 1, false}},
    {"16x1-split", {16, 1, true}},
    {"16x2", {16, 2, false}},
    {"16x4", {16, 4, false}},
    {"20x1", {20, 1, false}},
    {"20x2", {20, 2, false}},
    {"20x4", {20, 4, false}},
    {"24x2", {24, 2, false}},
    {"40x1", {40, 1, false}},
    {"40x2", {40, 2, false}},
    {"40x4", {40, 4, false}},
};

constexpr uint8_t SPLIT_HALF = 8; /* the cells of each half of a split 16x1 */

bool SameText(const char* a, const char* b)
{
    // Stops at the first difference or at a's end, so "16x1" against "16x1-split" compares '\0'
    // with '-' and is no match.
    for (; *a != '\0' && *a == *b; ++a, ++b) { }
    return *a == *b;
}

} // namespace

const char* const g_lcdGeometryNames
    = "8x1, 8x2, 16x1, 16x1-split, 16x2, 16x4, 20x1, 20x2, 20x4, 24x2, 40x1, 40x2, 40x4";

bool ParseLcdGeometry(const char* name, LcdGeometry* out)
{
    if (name == nullptr)
        return false;
    for (const NamedGeometry& size : kSizes) {
        if (SameText(name, size.name)) {
            *out = size.geometry;
            return true;
        }
    }
    return false;
}

bool LcdGeometrySame(const LcdGeometry& a, const LcdGeometry& b)
{
    return a.cols == b.cols && a.rows == b.rows && a.split == b.split;
}

void LcdGeometryName(const LcdGeometry& geometry, char* out)
{
    for (const NamedGeometry& size : kSizes) {
        if (!LcdGeometrySame(size.geometry, geometry))
            continue;
        uint8_t i = 0;
        for (; size.name[i] != '\0'; ++i)
            out[i] = size.name[i];
        out[i] = '\0';
        return;
    }
    // A geometry with no row in kSizes is named "?".
    out[0] = '?';
    out[1] = '\0';
}

LcdCellPlace LcdGeometryPlace(const LcdGeometry& geometry, uint8_t col, uint8_t row)
{
    if (geometry.split)
        return col < SPLIT_HALF ? LcdCellPlace{0, 0, col} : LcdCellPlace{0, 1, static_cast<uint8_t>(col - SPLIT_HALF)};
    if (geometry.rows < 4)
        return {0, row, col};
    if (LcdGeometryControllers(geometry) == 2)
        return {static_cast<uint8_t>(row / 2), static_cast<uint8_t>(row % 2), col};
    /* rows 2 and 3 go on where rows 0 and 1 leave their lines */
    return {0, static_cast<uint8_t>(row % 2), static_cast<uint8_t>(col + (row / 2) * geometry.cols)};
}

// Inverts LcdGeometryPlace by trying each cell, at most 160, so the mapping is written once. On
// false, col and row stay untouched, as for position 20 on a 16x2.
bool LcdGeometryCellAt(const LcdGeometry& geometry, const LcdCellPlace& place, uint8_t* col, uint8_t* row)
{
    for (uint8_t r = 0; r < geometry.rows; ++r) {
        for (uint8_t c = 0; c < geometry.cols; ++c) {
            const LcdCellPlace at = LcdGeometryPlace(geometry, c, r);
            if (at.controller == place.controller && at.line == place.line && at.position == place.position) {
                *col = c;
                *row = r;
                return true;
            }
        }
    }
    return false;
}
