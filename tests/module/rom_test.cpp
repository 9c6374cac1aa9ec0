// Spot checks of the two character ROMs against the documented tables.
#include <gtest/gtest.h>

#include <string>

#include "module/lcd_rom.h"

/* A glyph as 8 rows of '#' and '.', as the ROM sources draw it. */
static std::string Drawn(const uint8_t (*rom)[8], uint8_t code)
{
    std::string text;
    for (uint8_t r = 0; r < 8; ++r) {
        for (uint8_t bit = 0x10; bit != 0; bit >>= 1)
            text += (rom[code][r] & bit) != 0 ? '#' : '.';
        text += r < 7 ? " " : "";
    }
    return text;
}

static bool IsBlank(const uint8_t (*rom)[8], uint8_t code)
{
    for (uint8_t r = 0; r < 8; ++r)
        if (rom[code][r] != 0)
            return false;
    return true;
}

TEST(ModuleRom, ClassicShapesAndDocumentedCodes)
{
    struct Case {
        const char* rom;
        const uint8_t (*table)[8];
        uint8_t code;
        const char* drawn;
    };
    const Case cases[] = {
        {"A00", g_lcdRomA00, 'A', ".###. #...# #...# #...# ##### #...# #...# ....."},
        {"A00", g_lcdRomA00, 'H', "#...# #...# #...# ##### #...# #...# #...# ....."},
        {"A02", g_lcdRomA02, 'A', ".###. #...# #...# #...# ##### #...# #...# ....."},
        {"A02", g_lcdRomA02, 'H', "#...# #...# #...# ##### #...# #...# #...# ....."},
        {"A00", g_lcdRomA00, 0x5C, "#...# .#.#. ##### ..#.. ##### ..#.. ..#.. ....."}, /* yen */
        {"A00", g_lcdRomA00, 0x7E, "..... ..#.. ...#. ##### ...#. ..#.. ..... ....."}, /* right arrow */
        {"A00", g_lcdRomA00, 0x7F, "..... ..#.. .#... ##### .#... ..#.. ..... ....."}, /* left arrow */
        {"A00", g_lcdRomA00, 0xDF, "###.. #.#.. ###.. ..... ..... ..... ..... ....."}, /* small circle */
        {"A00", g_lcdRomA00, 0xFF, "##### ##### ##### ##### ##### ##### ##### #####"}, /* full block */
        {"A02", g_lcdRomA02, 0x5C, "..... #.... .#... ..#.. ...#. ....# ..... ....."}, /* backslash */
        {"A02", g_lcdRomA02, 0x7E, "..... ..... .#... #.#.# ...#. ..... ..... ....."}, /* tilde */
    };
    for (const Case& c : cases)
        EXPECT_EQ(Drawn(c.table, c.code), c.drawn) << c.rom << " 0x" << std::hex << int(c.code);
}

TEST(ModuleRom, EveryLetterIsDrawnAndTheSameInBothRoms)
{
    for (uint8_t code = 'A'; code <= 'z'; ++code) {
        if (code > 'Z' && code < 'a')
            continue;
        EXPECT_FALSE(IsBlank(g_lcdRomA00, code)) << code;
        EXPECT_EQ(Drawn(g_lcdRomA00, code), Drawn(g_lcdRomA02, code)) << code;
    }
}

TEST(ModuleRom, BlankWhereTheRomHasNoCharacter)
{
    for (unsigned code = 0x00; code <= 0x20; ++code)
        EXPECT_TRUE(IsBlank(g_lcdRomA00, static_cast<uint8_t>(code))) << std::hex << code;
    for (unsigned code = 0x80; code <= 0xA0; ++code)
        EXPECT_TRUE(IsBlank(g_lcdRomA00, static_cast<uint8_t>(code))) << std::hex << code;
    EXPECT_TRUE(IsBlank(g_lcdRomA00, 0xFE));
    for (unsigned code = 0x00; code <= 0x0F; ++code)
        EXPECT_TRUE(IsBlank(g_lcdRomA02, static_cast<uint8_t>(code))) << "CGRAM codes " << std::hex << code;
    for (unsigned code = 0x21; code <= 0xFF; ++code) {
        const bool blank = IsBlank(g_lcdRomA02, static_cast<uint8_t>(code));
        EXPECT_EQ(blank, code == 0xA0) << "A02 draws all but the no-break space " << std::hex << code;
    }
}

TEST(ModuleRom, CursorRowHoldsOnlyDescenders)
{
    const std::string descenders = "gjpqy";
    for (unsigned code = 0x20; code <= 0x7F; ++code) {
        const bool descends = descenders.find(static_cast<char>(code)) != std::string::npos;
        EXPECT_EQ(g_lcdRomA00[code][7] != 0, descends) << static_cast<char>(code);
        EXPECT_EQ(g_lcdRomA02[code][7] != 0, descends) << static_cast<char>(code);
    }
}
