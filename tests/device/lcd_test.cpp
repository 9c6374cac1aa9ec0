/*
 * Tests the 16-by-2 character display at two levels: calls made on a panel object, and the free
 * Lcd functions, which reach a panel through the global g_pLcdDlg. Most tests share a fixture that
 * points this global at a RecordingPanel, then compare the stored text with the list of drawn
 * cells. The last tests cover custom glyphs, the calls with no panel set, and a panel without a
 * draw callback.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lcd/lcd_text.h"
#include "port/panel_glyphs.h"
#include "recording_panel.h"

namespace {

struct LcdTest : ::testing::Test {
    RecordingPanel panel;
    void SetUp() override { g_pLcdDlg = &panel; }
    // The panel dies with the fixture, so the global must not keep pointing at it.
    void TearDown() override { g_pLcdDlg = nullptr; }
};

struct FoldCase {
    uint8_t col, row;
    uint8_t wantCol, wantRow;
};

TEST_F(LcdTest, SetLcdCharFoldsStoresAndDrawsTheFoldedCell)
{
    // Columns wrap at 16 and rows at 2, so (17, 3) lands on (1, 1) and 255 becomes column 15, row
    // 1.
    const FoldCase cases[] = {
        {0, 0, 0, 0},
        {15, 1, 15, 1},
        {17, 3, 1, 1},
        {16, 2, 0, 0},
        {255, 255, 15, 1},
        {31, 0, 15, 0},
    };
    for (const FoldCase& c : cases) {
        panel.drawn.clear();
        panel.SetLcdChar(c.col, c.row, 'A');
        const size_t index = static_cast<size_t>(c.wantRow) * 16 + c.wantCol;
        EXPECT_EQ(panel.m_lcdText[index], 'A') << int(c.col) << "," << int(c.row);
        ASSERT_EQ(panel.drawn.size(), 1u);
        EXPECT_EQ(panel.drawn[0], (DrawnCell{c.wantCol, c.wantRow, 'A'}));
        // Blanking the checked cell lets the final comparison catch a stray write to any other
        // cell.
        panel.m_lcdText[index] = ' ';
    }
    EXPECT_EQ(panel.Text(), std::string(32, ' '));
}

TEST_F(LcdTest, CodeZeroIsStoredAndDrawnLikeAnyOther)
{
    panel.SetLcdChar(4, 1, 0);
    EXPECT_EQ(panel.m_lcdText[20], 0);
    EXPECT_EQ(panel.drawn, (std::vector<DrawnCell>{{4, 1, 0}}));
}

TEST_F(LcdTest, PutStringWrapsWithinItsRowAndNeverPads)
{
    LcdPutString(10, 1, "cancel");
    EXPECT_EQ(panel.Row(1), "          cancel");
    // Columns 12 to 15 take "abcd"; "ef" continues at column 0 of the same row.
    LcdPutString(12, 0, "abcdef");
    EXPECT_EQ(panel.Row(0), "ef          abcd");
    panel.drawn.clear();
    LcdPutString(3, 0, "");
    EXPECT_TRUE(panel.drawn.empty());
}

TEST_F(LcdTest, PutStringPassesHighBytesThrough)
{
    LcdPutString(0, 0, "\xff\x80\x01");
    EXPECT_EQ(panel.m_lcdText[0], 0xFF);
    EXPECT_EQ(panel.m_lcdText[1], 0x80);
    EXPECT_EQ(panel.m_lcdText[2], 0x01);
}

TEST_F(LcdTest, PutNum2WritesTwoDigitsDroppingHundreds)
{
    struct Case {
        uint8_t value;
        const char* digits;
    };
    const Case cases[] = {{0, "00"}, {7, "07"}, {42, "42"}, {99, "99"}, {100, "00"}, {123, "23"}, {255, "55"}};
    for (const Case& c : cases) {
        LcdPutNum2(5, 1, c.value);
        EXPECT_EQ(panel.Row(1).substr(5, 2), c.digits) << int(c.value);
    }
}

TEST_F(LcdTest, PutNum2AtTheLastColumnWrapsToColumnZero)
{
    LcdPutNum2(15, 0, 42);
    EXPECT_EQ(panel.drawn, (std::vector<DrawnCell>{{15, 0, '4'}, {0, 0, '2'}}));
}

TEST_F(LcdTest, ClearWritesEveryCellColumnByColumn)
{
    // Eighteen characters wrap and still fill row 0, so no cell is blank before the clear.
    LcdPutString(0, 0, "xxxxxxxxxxxxxxxxxx");
    LcdPutString(0, 1, "yyyyyyyyyyyyyyyy");
    panel.drawn.clear();
    LcdClear();
    EXPECT_EQ(panel.Text(), std::string(32, ' '));
    ASSERT_EQ(panel.drawn.size(), 32u);
    // Both rows of a column come before the next column: i = 5 is column 2, row 1.
    for (uint8_t i = 0; i < 32; ++i)
        EXPECT_EQ(panel.drawn[i], (DrawnCell{static_cast<uint8_t>(i / 2), static_cast<uint8_t>(i % 2), ' '}));
}

TEST(LcdWithoutPanel, PrimitivesWriteNothing)
{
    g_pLcdDlg = nullptr;
    LcdPutChar(0, 0, 'x');
    LcdPutString(0, 0, "text");
    LcdClear();
    LcdPutNum2(0, 0, 12);
    SUCCEED();
}

/* The desktop hosts' LcdPanelDefineChar (port/panel_glyphs.cpp): codes
   fold to 0-7, rows lose their top three bits, the text is untouched, and
   the glyph goes on to the forward a host set. */
TEST_F(LcdTest, DefineCharStoresTheFoldedGlyphAndForwardsIt)
{
    struct Forwarded {
        uint8_t code;
        uint8_t row0;
    };
    std::vector<Forwarded> forwarded;
    // The callback reaches the local vector through ctx, so the forward is reset before the vector
    // goes out of scope.
    g_panelGlyphForward = {[](void* ctx, uint8_t code, const uint8_t rows[8]) {
                               static_cast<std::vector<Forwarded>*>(ctx)->push_back({code, rows[0]});
                           },
        &forwarded};
    // Masking to five bits turns 0xFF into 0x1F and 0xE7 into 0x07.
    const uint8_t rows[8] = {0xFF, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0xE7};
    const struct {
        uint8_t code, stored;
    } cases[] = {{0, 0}, {7, 7}, {9, 1}, {0xFE, 6}};
    for (const auto& c : cases) {
        LcdDefineChar(c.code, rows);
        EXPECT_EQ(g_panelGlyphs[size_t{c.stored} * 8], 0x1F) << int{c.code};
        EXPECT_EQ(g_panelGlyphs[size_t{c.stored} * 8 + 7], 0x07) << int{c.code};
        ASSERT_FALSE(forwarded.empty());
        EXPECT_EQ(forwarded.back().code, c.stored);
        EXPECT_EQ(forwarded.back().row0, 0x1F);
    }
    EXPECT_EQ(forwarded.size(), 4U);
    EXPECT_TRUE(panel.drawn.empty());
    g_panelGlyphForward = {nullptr, nullptr};
    g_pLcdDlg = nullptr;
    LcdDefineChar(3, rows); /* no panel: nothing reaches a host */
    // The cases above fill slots 0, 1, 6 and 7 only; had this call been stored, the byte would be
    // 0x01.
    EXPECT_EQ(g_panelGlyphs[3 * 8 + 1], 0x00);
}

TEST(LcdPanelWithoutDrawing, StoresOnly)
{
    LcdPanel panel{};
    panel.SetLcdChar(1, 0, 'Q');
    EXPECT_EQ(panel.m_lcdText[1], 'Q');
}

} // namespace
