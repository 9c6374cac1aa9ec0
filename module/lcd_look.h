// The module look: the 16x2 glass drawn dot by dot from an LcdController into
// a caller's ARGB32 buffer (0xAARRGGBB per uint32_t), the one renderer the
// window, the screenshots and the page share; and the look, ROM and colour
// choices by name. Fixed geometry, no scaling. Includes only <stdint.h> and
// the module's headers.
#ifndef BRELLIX_MODULE_LCD_LOOK_H
#define BRELLIX_MODULE_LCD_LOOK_H

#include <stdint.h>

#include "lcd_controller.h"

/** The panel image: an 8-px margin; cell (c, r) has its top-left dot at
    (8 + 24c, 8 + 36r); dot (x, y) of a cell is a 3x3 square at +(4x, 4y). */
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
    blue: 0xFF1C3FCC background, 0xFF2A4DD8 unlit, 0xFFF0F4FF lit. */
LcdLookColors LcdLookColorsOf(LcdScheme scheme);

/** Draw the whole panel (LCD_LOOK_WIDTH x LCD_LOOK_HEIGHT) at pixels, stride
    pixels from one row to the next, as lcd shows it at nowNs (cursor,
    blink, display off as CellDots says). */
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
