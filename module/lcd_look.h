// The module look: the 16x2 glass drawn dot by dot from an LcdController into
// a caller's ARGB32 buffer (0xAARRGGBB per uint32_t), the one renderer the
// window, the screenshots and the page share; and the look, ROM and colour
// choices by name. Fixed geometry, no scaling. Includes only <stdint.h> and
// the module's headers.
#ifndef BRELLIX_MODULE_LCD_LOOK_H
#define BRELLIX_MODULE_LCD_LOOK_H

#include <stdint.h>

#include "lcd_controller.h"
#include "lcd_glass.h"

/** The panel image: an 8-px margin; cell (c, r) has its top-left dot at
    (8 + 24c, 8 + 36r); dot (x, y) of a cell is a 3x3 square at +(4x, 4y).
    LCD_LOOK_WIDTH x LCD_LOOK_HEIGHT is the 16x2 glass's image; a glass of
    C columns and R rows is (24 C + 11) x (36 R + 11). */
enum : uint16_t {
    LCD_LOOK_WIDTH = 395,
    LCD_LOOK_HEIGHT = 83,
    LCD_LOOK_MARGIN = 8,
    LCD_LOOK_CELL_STEP_X = 24,
    LCD_LOOK_CELL_STEP_Y = 36,
    LCD_LOOK_DOT_STEP = 4,
    LCD_LOOK_DOT_SIZE = 3,
    LCD_LOOK_CELL_WIDTH = 19,  /* 5 dots: 4 steps and a dot */
    LCD_LOOK_CELL_HEIGHT = 31, /* 8 dots */
};

/** How the panel is drawn: the classic grey cells, or the module's glass. */
enum LcdLook : uint8_t { LCD_LOOK_CLASSIC = 0, LCD_LOOK_MODULE = 1 };
/** Which character ROM the module has. */
enum LcdRomChoice : uint8_t { LCD_ROM_A00 = 0, LCD_ROM_A02 = 1 };
/** The glass's colours. */
enum LcdScheme : uint8_t { LCD_SCHEME_YELLOW_GREEN = 0, LCD_SCHEME_BLUE = 1 };

/** The three colours of a scheme, 0xAARRGGBB. */
struct LcdLookColors {
    uint32_t background;
    uint32_t unlit; /* a dot that is off: faint against the background */
    uint32_t lit;
};

/** yellow-green: 0xFFA4C23A background, 0xFF98B534 unlit, 0xFF1F2A10 lit;
    blue: 0xFF1C3FCC background, 0xFF2A4DD8 unlit, 0xFFF0F4FF lit. With
    the backlight off (backlight false), the glass darker and its dots
    fainter: yellow-green 0xFF4E5C1C, 0xFF48551A, 0xFF1A230D; blue
    0xFF0B1A52, 0xFF10205E, 0xFF56658C. */
LcdLookColors LcdLookColorsOf(LcdScheme scheme, bool backlight = true);

/** The image of a glass of geometry: (24 cols + 11) x (36 rows + 11). */
inline uint16_t LcdLookWidthOf(const LcdGeometry& geometry)
{
    return static_cast<uint16_t>(
        2U * LCD_LOOK_MARGIN + (geometry.cols - 1U) * LCD_LOOK_CELL_STEP_X + LCD_LOOK_CELL_WIDTH);
}
inline uint16_t LcdLookHeightOf(const LcdGeometry& geometry)
{
    return static_cast<uint16_t>(
        2U * LCD_LOOK_MARGIN + (geometry.rows - 1U) * LCD_LOOK_CELL_STEP_Y + LCD_LOOK_CELL_HEIGHT);
}

/** Draw a whole glass (LcdLookWidthOf x LcdLookHeightOf its geometry) as it
    shows at nowNs, lit or not as its backlight is. */
void LcdLookRenderGlass(const LcdGlass& glass, uint64_t nowNs, LcdScheme scheme, uint32_t* pixels, uint32_t stride);
/** Draw one cell's box of a glass at its place in the image at pixels. */
void LcdLookRenderGlassCell(const LcdGlass& glass, uint64_t nowNs, LcdScheme scheme, uint8_t col, uint8_t row,
    uint32_t* pixels, uint32_t stride);

/** Draw the whole 16x2 panel (LCD_LOOK_WIDTH x LCD_LOOK_HEIGHT) at pixels,
    stride pixels from one row to the next, as lcd shows it at nowNs
    (cursor, blink, display off as CellDots says), lit. */
void LcdLookRender(const LcdController& lcd, uint64_t nowNs, LcdScheme scheme, uint32_t* pixels, uint32_t stride);
/** Draw one cell's LCD_LOOK_CELL_WIDTH x LCD_LOOK_CELL_HEIGHT box, at its
    place in the panel image whose top-left pixel is pixels. */
void LcdLookRenderCell(const LcdController& lcd, uint64_t nowNs, LcdScheme scheme, uint8_t col, uint8_t row,
    uint32_t* pixels, uint32_t stride);
/** The ROM table of a choice: g_lcdRomA00 or g_lcdRomA02. */
LcdRomTable LcdRomOf(LcdRomChoice rom);

/** The names, for messages: "classic|module", "a00|a02", "yellow-green|blue". */
extern const char* const g_lcdLookNames;
extern const char* const g_lcdRomNames;
extern const char* const g_lcdSchemeNames;
/** A choice by its name (exact, lower case); false, *out untouched, for an
    unknown name or null. */
bool ParseLcdLook(const char* name, LcdLook* out);
bool ParseLcdRom(const char* name, LcdRomChoice* out);
bool ParseLcdScheme(const char* name, LcdScheme* out);

#endif
