// Modules of every size over the one controller model: which DDRAM address
// each cell of the glass shows (the first column of each row, as real
// modules wire them), how the display shift moves each line within its own
// 40 (or, on one line, 80) places, and a 40x4's two controllers, each with
// its rows and its cursor.
#include <gtest/gtest.h>

#include <string>

#include "module/lcd_glass.h"
#include "module_fixture.h"

namespace {

LcdGeometry Size(const char* name)
{
    LcdGeometry geometry{};
    EXPECT_TRUE(ParseLcdGeometry(name, &geometry)) << name;
    return geometry;
}

/* Writes each DDRAM address's own number as its code: 0x00-0x27 and
   0x40-0x67 in two lines, 0x00-0x4F in one. */
class GeometryTest : public ModuleTest {
protected:
    void FillAddresses(bool twoLines)
    {
        Send(twoLines ? 0x38 : 0x30);
        Send(0x0C);
        Send(0x06);
        Send(0x80);
        const uint8_t count = twoLines ? 40 : 80;
        for (uint8_t i = 0; i < count; ++i) {
            m_lcd.WriteData(static_cast<uint8_t>(0x80 + i), m_now); /* codes above 0x7F: no glyph RAM */
            m_now += kStepNs;
        }
        if (!twoLines)
            return;
        Send(0xC0);
        for (uint8_t i = 0; i < 40; ++i) {
            m_lcd.WriteData(static_cast<uint8_t>(0xC0 + i), m_now);
            m_now += kStepNs;
        }
    }
    /* The address a cell shows, from the code written there. */
    uint8_t AddressAt(const LcdGlass& glass, uint8_t col, uint8_t row) const
    {
        const uint8_t code = LcdGlassCellCode(glass, col, row);
        return static_cast<uint8_t>(code >= 0xC0 ? 0x40 + (code - 0xC0) : code - 0x80);
    }
};

} // namespace

TEST_F(GeometryTest, EachRowStartsWhereItsModuleKeepsIt)
{
    const struct {
        const char* size;
        bool twoLines;
        uint8_t starts[4]; /* the address of each row's first cell */
        uint8_t last;      /* the address of the last cell of the last row */
    } cases[] = {
        {"8x1", false, {0x00}, 0x07},
        {"16x1", false, {0x00}, 0x0F},
        {"20x1", false, {0x00}, 0x13},
        {"40x1", false, {0x00}, 0x27},
        {"8x2", true, {0x00, 0x40}, 0x47},
        {"16x2", true, {0x00, 0x40}, 0x4F},
        {"20x2", true, {0x00, 0x40}, 0x53},
        {"24x2", true, {0x00, 0x40}, 0x57},
        {"40x2", true, {0x00, 0x40}, 0x67},
        {"16x4", true, {0x00, 0x40, 0x10, 0x50}, 0x5F},
        {"20x4", true, {0x00, 0x40, 0x14, 0x54}, 0x67},
    };
    for (const auto& c : cases) {
        SetUp();
        FillAddresses(c.twoLines);
        const LcdGlass glass{Size(c.size), {&m_lcd, nullptr}, true};
        for (uint8_t row = 0; row < glass.geometry.rows; ++row)
            EXPECT_EQ(AddressAt(glass, 0, row), c.starts[row]) << c.size << " row " << int(row);
        const uint8_t lastRow = static_cast<uint8_t>(glass.geometry.rows - 1);
        EXPECT_EQ(AddressAt(glass, static_cast<uint8_t>(glass.geometry.cols - 1), lastRow), c.last) << c.size;
    }
}

TEST_F(GeometryTest, ASplitSixteenByOneShowsBothLinesSideBySide)
{
    FillAddresses(true);
    const LcdGlass glass{Size("16x1-split"), {&m_lcd, nullptr}, true};
    EXPECT_EQ(AddressAt(glass, 7, 0), 0x07);
    EXPECT_EQ(AddressAt(glass, 8, 0), 0x40);
    EXPECT_EQ(AddressAt(glass, 15, 0), 0x47);
    Send(0x20); /* one line: the second half is not driven */
    EXPECT_EQ(LcdGlassCellCode(glass, 8, 0), 0x20);
    EXPECT_EQ(AddressAt(glass, 7, 0), 0x07);
}

TEST_F(GeometryTest, TheShiftWrapsEachLineOnItsOwn)
{
    FillAddresses(true);
    const LcdGlass glass{Size("20x4"), {&m_lcd, nullptr}, true};
    Send(0x18); /* the display one place left */
    EXPECT_EQ(AddressAt(glass, 0, 0), 0x01);
    EXPECT_EQ(AddressAt(glass, 19, 2), 0x00) << "row 2 ends at line 0's end and wraps to its start";
    EXPECT_EQ(AddressAt(glass, 19, 3), 0x40);
    for (int i = 0; i < 39; ++i)
        Send(0x18); /* forty places: as it was */
    EXPECT_EQ(AddressAt(glass, 0, 2), 0x14);

    SetUp();
    FillAddresses(false); /* one line of 80 places */
    const LcdGlass one{Size("40x1"), {&m_lcd, nullptr}, true};
    Send(0x1C); /* one place right */
    EXPECT_EQ(AddressAt(one, 0, 0), 0x4F);
    EXPECT_EQ(AddressAt(one, 39, 0), 0x26);
}

TEST_F(GeometryTest, AFortyByFourHasTwoControllersEachWithItsCursor)
{
    LcdController second{};
    second.PowerOn(g_lcdRomA00, 0);
    for (LcdController* lcd : {&m_lcd, &second}) {
        for (const uint8_t code : {uint8_t{0x38}, uint8_t{0x0E}, uint8_t{0x06}})
            lcd->WriteInstruction(code, m_now += kStepNs);
    }
    m_lcd.WriteInstruction(0xC0 + 39, m_now += kStepNs);
    m_lcd.WriteData('x', m_now += kStepNs);
    second.WriteInstruction(0x80 + 5, m_now += kStepNs);
    second.WriteData('y', m_now += kStepNs);
    const LcdGlass glass{Size("40x4"), {&m_lcd, &second}, true};
    EXPECT_EQ(LcdGlassCellCode(glass, 39, 1), 'x');
    EXPECT_EQ(LcdGlassCellCode(glass, 5, 2), 'y');
    EXPECT_EQ(LcdGlassCellCode(glass, 5, 0), ' ');
    uint8_t col = 0;
    uint8_t row = 0;
    ASSERT_TRUE(LcdGlassCursorCell(glass, 1, &col, &row));
    EXPECT_EQ(col, 6);
    EXPECT_EQ(row, 2);
    ASSERT_TRUE(LcdGlassCursorCell(glass, 0, &col, &row));
    EXPECT_EQ(col, 0) << "past 0x67 the first's counter wraps to 0x00";
    EXPECT_EQ(row, 0);
}

TEST(Geometry, NamesAndSizes)
{
    char name[LCD_GEOMETRY_NAME_MAX];
    for (const char* size : {"8x1", "16x1", "16x1-split", "16x2", "20x4", "24x2", "40x4"}) {
        LcdGeometry geometry{};
        ASSERT_TRUE(ParseLcdGeometry(size, &geometry)) << size;
        LcdGeometryName(geometry, name);
        EXPECT_STREQ(name, size);
    }
    LcdGeometry untouched = LCD_GEOMETRY_16X2;
    for (const char* bad : {"", "16x3", "20X4", "16x2 ", "x", "40x4-split"})
        EXPECT_FALSE(ParseLcdGeometry(bad, &untouched)) << bad;
    EXPECT_TRUE(LcdGeometrySame(untouched, LCD_GEOMETRY_16X2));
}
