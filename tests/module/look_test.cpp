// The module look: each cell's dots read back from the pixels at the
// documented places match the ROM, the colours are the documented ones, and
// the choices parse by name.
#include <gtest/gtest.h>

#include <vector>

#include "module/lcd_look.h"
#include "module/lcd_rom.h"

namespace {

constexpr uint32_t kStride = LCD_LOOK_WIDTH + 5; /* wider than the image: the stride is honoured */

struct Rendered {
    LcdController lcd{};
    std::vector<uint32_t> pixels = std::vector<uint32_t>(size_t{kStride} * LCD_LOOK_HEIGHT, 0x12345678U);

    Rendered(LcdRomTable rom, const uint8_t* codes, uint8_t count, LcdScheme scheme)
    {
        lcd.PowerOn(rom, 0);
        lcd.m_displayOn = true;
        lcd.m_twoLines = true;
        for (uint8_t i = 0; i < count; ++i)
            lcd.m_ddram[i] = codes[i];
        LcdLookRender(lcd, 0, scheme, pixels.data(), kStride);
    }
    uint32_t At(uint32_t x, uint32_t y) const { return pixels[y * kStride + x]; }
    /* The dots of cell (col, 0), read from the top-left pixel of each dot. */
    void ReadCell(uint8_t col, uint32_t lit, uint8_t rows[8]) const
    {
        for (uint32_t y = 0; y < 8; ++y) {
            rows[y] = 0;
            for (uint32_t x = 0; x < 5; ++x)
                if (At(8 + 24U * col + 4 * x, 8 + 4 * y) == lit)
                    rows[y] = static_cast<uint8_t>(rows[y] | (0x10 >> x));
        }
    }
};

TEST(LookTest, EachCellDecodesBackToItsRomGlyph)
{
    struct Case {
        const char* name;
        LcdRomTable rom;
        uint8_t code;
        uint8_t row0, row4; /* two rows as rom_*.txt draws them, so a ROM read wrongly shows */
    };
    const Case cases[] = {
        {"A", g_lcdRomA00, 'A', 0x0E, 0x1F},
        {"H", g_lcdRomA00, 'H', 0x11, 0x11},
        {"block", g_lcdRomA00, 0xFF, 0x1F, 0x1F},
        {"yen", g_lcdRomA00, 0x5C, 0x11, 0x1F},
        {"right arrow", g_lcdRomA00, 0x7E, 0x00, 0x02},
        {"small circle", g_lcdRomA00, 0xDF, 0x1C, 0x00},
        {"backslash", g_lcdRomA02, 0x5C, 0x00, 0x02},
        {"tilde", g_lcdRomA02, 0x7E, 0x00, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        /* The code in cell 13, spaces around: geometry errors would spill. */
        uint8_t codes[16];
        for (uint8_t& code : codes)
            code = ' ';
        codes[13] = c.code;
        for (LcdScheme scheme : {LCD_SCHEME_YELLOW_GREEN, LCD_SCHEME_BLUE}) {
            const Rendered image(c.rom, codes, 16, scheme);
            uint8_t dots[8];
            uint8_t rom[8];
            image.ReadCell(13, LcdLookColorsOf(scheme).lit, dots);
            image.lcd.Glyph(c.code, rom);
            for (uint8_t r = 0; r < 8; ++r)
                EXPECT_EQ(dots[r], rom[r]) << "row " << int{r};
            EXPECT_EQ(dots[0], c.row0);
            EXPECT_EQ(dots[4], c.row4);
            image.ReadCell(12, LcdLookColorsOf(scheme).lit, dots);
            for (uint8_t r = 0; r < 8; ++r)
                EXPECT_EQ(dots[r], 0) << "the space beside, row " << int{r};
        }
    }
}

TEST(LookTest, ColoursAtALitDotAnUnlitDotTheGapsAndTheMargin)
{
    struct Case {
        LcdScheme scheme;
        uint32_t background, unlit, lit;
    } const cases[] = {
        {LCD_SCHEME_YELLOW_GREEN, 0xFFA4C23AU, 0xFF98B534U, 0xFF1F2A10U},
        {LCD_SCHEME_BLUE, 0xFF1C3FCCU, 0xFF2A4DD8U, 0xFFF0F4FFU},
    };
    const uint8_t codes[1] = {0xFF}; /* cell (0, 0) all lit */
    for (const Case& c : cases) {
        const Rendered image(g_lcdRomA00, codes, 1, c.scheme);
        EXPECT_EQ(image.At(8, 8), c.lit);
        EXPECT_EQ(image.At(10, 10), c.lit);                    /* the dot's far corner */
        EXPECT_EQ(image.At(11, 8), c.background);              /* the gap after it */
        EXPECT_EQ(image.At(8 + 24, 8), c.unlit);               /* a space's dot */
        EXPECT_EQ(image.At(8 + 24 + 2, 8 + 36 + 30), c.unlit); /* the last row's dot, row 1 */
        EXPECT_EQ(image.At(0, 0), c.background);
        EXPECT_EQ(image.At(7, 40), c.background);
        EXPECT_EQ(image.At(LCD_LOOK_WIDTH - 1, LCD_LOOK_HEIGHT - 1), c.background);
        EXPECT_EQ(image.At(LCD_LOOK_WIDTH - 9, LCD_LOOK_HEIGHT - 9), c.unlit); /* last dot's corner */
        EXPECT_EQ(image.At(LCD_LOOK_WIDTH, 0), 0x12345678U);                   /* past the width: untouched */
    }
    EXPECT_NE(LcdLookColorsOf(LCD_SCHEME_BLUE).lit, LcdLookColorsOf(LCD_SCHEME_YELLOW_GREEN).lit);
}

TEST(LookTest, ChoicesParseByNameAndUnknownNamesAreRefused)
{
    LcdLook look = LCD_LOOK_CLASSIC;
    LcdRomChoice rom = LCD_ROM_A00;
    LcdScheme scheme = LCD_SCHEME_YELLOW_GREEN;
    EXPECT_TRUE(ParseLcdLook("module", &look));
    EXPECT_EQ(look, LCD_LOOK_MODULE);
    EXPECT_TRUE(ParseLcdLook("classic", &look));
    EXPECT_EQ(look, LCD_LOOK_CLASSIC);
    EXPECT_TRUE(ParseLcdRom("a02", &rom));
    EXPECT_EQ(rom, LCD_ROM_A02);
    EXPECT_EQ(LcdRomOf(rom), g_lcdRomA02);
    EXPECT_TRUE(ParseLcdRom("a00", &rom));
    EXPECT_EQ(LcdRomOf(rom), g_lcdRomA00);
    EXPECT_TRUE(ParseLcdScheme("blue", &scheme));
    EXPECT_EQ(scheme, LCD_SCHEME_BLUE);
    EXPECT_TRUE(ParseLcdScheme("yellow-green", &scheme));
    EXPECT_EQ(scheme, LCD_SCHEME_YELLOW_GREEN);
    const char* const bad_names[] = {"", "Module", "modul", "modules", "a0", "A00", "green", "yellow-green ", nullptr};
    for (const char* bad : bad_names) {
        EXPECT_FALSE(ParseLcdLook(bad, &look));
        EXPECT_FALSE(ParseLcdRom(bad, &rom));
        EXPECT_FALSE(ParseLcdScheme(bad, &scheme));
    }
    EXPECT_EQ(look, LCD_LOOK_CLASSIC); /* untouched by a refusal */
    EXPECT_STREQ(g_lcdSchemeNames, "yellow-green|blue");
}

} // namespace
