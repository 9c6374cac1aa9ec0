// The module look's renderer and the choices by name. Every pixel of a cell's
// box is written on each call, so one cell can be redrawn on its own.
#include "lcd_look.h"

#include "lcd_rom.h"

namespace {

// Rows are picked by index in LcdLookColorsOf, yellow-green first and blue second, and
// kDarkSchemes must keep the same order.
const LcdLookColors kSchemes[2] = {
    {0xFFA4C23AUL, 0xFF98B534UL, 0xFF1F2A10UL}, /* yellow-green: dark dots */
    {0xFF1C3FCCUL, 0xFF2A4DD8UL, 0xFFF0F4FFUL}, /* blue: white dots */
};
/* The same glasses with the backlight off: the dots still faintly there. */
const LcdLookColors kDarkSchemes[2] = {
    {0xFF4E5C1CUL, 0xFF48551AUL, 0xFF1A230DUL},
    {0xFF0B1A52UL, 0xFF10205EUL, 0xFF56658CUL},
};

// Nothing is clipped: the caller's buffer must hold the whole rectangle. A zero width or height
// writes nothing.
void Fill(uint32_t* pixels, uint32_t stride, uint32_t x, uint32_t y, uint32_t w, uint32_t h, uint32_t color)
{
    for (uint32_t j = 0; j < h; ++j) {
        // stride counts pixels, not bytes, and may exceed the image's width.
        const uint32_t offset = (y + j) * stride + x; /* the image is far below 4 Gi pixels */
        uint32_t* line = pixels + offset;
        for (uint32_t i = 0; i < w; ++i)
            line[i] = color;
    }
}

bool SameText(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b) { }
    return *a == *b;
}

} // namespace

// These three lists are for messages only; the Parse functions below compare against their own
// literals, so a new name goes in both places.
const char* const g_lcdLookNames = "classic|module";
const char* const g_lcdRomNames = "a00|a02";
const char* const g_lcdSchemeNames = "yellow-green|blue";

LcdLookColors LcdLookColorsOf(LcdScheme scheme, bool backlight)
{
    // Any scheme other than blue gets the yellow-green row.
    return (backlight ? kSchemes : kDarkSchemes)[scheme == LCD_SCHEME_BLUE ? 1 : 0];
}

void LcdLookRenderGlassCell(const LcdGlass& glass, uint64_t nowNs, LcdScheme scheme, uint8_t col, uint8_t row,
    uint32_t* pixels, uint32_t stride)
{
    const LcdLookColors colors = LcdLookColorsOf(scheme, glass.lit);
    // Cell (2, 1) starts at x = 8 + 24 * 2 = 56 and y = 8 + 36 * 1 = 44.
    const uint32_t left = LCD_LOOK_MARGIN + LCD_LOOK_CELL_STEP_X * uint32_t{col};
    const uint32_t top = LCD_LOOK_MARGIN + LCD_LOOK_CELL_STEP_Y * uint32_t{row};
    // The background goes down first because the dots are 3 pixels wide on a step of 4, and the
    // loops below never touch the 1-pixel gaps between them.
    Fill(pixels, stride, left, top, LCD_LOOK_CELL_WIDTH, LCD_LOOK_CELL_HEIGHT, colors.background);
    uint8_t dots[LCD_GLYPH_ROWS];
    LcdGlassCellDots(glass, col, row, nowNs, dots);
    for (uint32_t y = 0; y < LCD_GLYPH_ROWS; ++y) {
        for (uint32_t x = 0; x < 5; ++x) {
            // A row of 0x11 lights x = 0 and x = 4, the two outer columns.
            const bool lit = (dots[y] & (0x10U >> x)) != 0; /* bit 4 is the leftmost column */
            Fill(pixels, stride, left + LCD_LOOK_DOT_STEP * x, top + LCD_LOOK_DOT_STEP * y, LCD_LOOK_DOT_SIZE,
                LCD_LOOK_DOT_SIZE, lit ? colors.lit : colors.unlit);
        }
    }
}

void LcdLookRenderCell(const LcdController& lcd, uint64_t nowNs, LcdScheme scheme, uint8_t col, uint8_t row,
    uint32_t* pixels, uint32_t stride)
{
    // The temporary glass only points at lcd and lasts until the call returns; it is always lit,
    // so this path uses the bright colours.
    LcdLookRenderGlassCell(LcdGlassOf(lcd), nowNs, scheme, col, row, pixels, stride);
}

void LcdLookRenderGlass(const LcdGlass& glass, uint64_t nowNs, LcdScheme scheme, uint32_t* pixels, uint32_t stride)
{
    // Covers the margin and the strips between cells, 24 - 19 = 5 pixels across and 36 - 31 = 5
    // down, which the cell renderer leaves alone. A new buffer, or a change of scheme or
    // backlight, therefore needs this whole draw before cells are redrawn singly.
    Fill(pixels, stride, 0, 0, LcdLookWidthOf(glass.geometry), LcdLookHeightOf(glass.geometry),
        LcdLookColorsOf(scheme, glass.lit).background);
    for (uint8_t row = 0; row < glass.geometry.rows; ++row)
        for (uint8_t col = 0; col < glass.geometry.cols; ++col)
            LcdLookRenderGlassCell(glass, nowNs, scheme, col, row, pixels, stride);
}

void LcdLookRender(const LcdController& lcd, uint64_t nowNs, LcdScheme scheme, uint32_t* pixels, uint32_t stride)
{
    LcdLookRenderGlass(LcdGlassOf(lcd), nowNs, scheme, pixels, stride);
}

LcdRomTable LcdRomOf(LcdRomChoice rom)
{
    // Any choice other than A02 gets the A00 table.
    return rom == LCD_ROM_A02 ? g_lcdRomA02 : g_lcdRomA00;
}

bool ParseLcdLook(const char* name, LcdLook* out)
{
    // SameText reads through its pointers at once, so null has to be turned away first.
    if (name == nullptr)
        return false;
    if (SameText(name, "classic"))
        *out = LCD_LOOK_CLASSIC;
    else if (SameText(name, "module"))
        *out = LCD_LOOK_MODULE;
    else
        return false;
    return true;
}

bool ParseLcdRom(const char* name, LcdRomChoice* out)
{
    if (name == nullptr)
        return false;
    // The whole text must match, case included: "A00" and "a0" both return false and leave *out as
    // it was.
    if (SameText(name, "a00"))
        *out = LCD_ROM_A00;
    else if (SameText(name, "a02"))
        *out = LCD_ROM_A02;
    else
        return false;
    return true;
}

bool ParseLcdScheme(const char* name, LcdScheme* out)
{
    if (name == nullptr)
        return false;
    // The enum values set here choose the colour row in LcdLookColorsOf.
    if (SameText(name, "yellow-green"))
        *out = LCD_SCHEME_YELLOW_GREEN;
    else if (SameText(name, "blue"))
        *out = LCD_SCHEME_BLUE;
    else
        return false;
    return true;
}
