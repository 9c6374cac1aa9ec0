// The module panel under the engine: text primitives and LcdDefineChar go
// through the driver into the panel's own controller.
#include <gtest/gtest.h>

#include <vector>

#include "lcd/lcd_text.h"
#include "module/lcd_rom.h"
#include "module/module_panel.h"

/* This test program is a host: its custom characters go to the module panel. */
void LcdPanelDefineChar(LcdPanel* panel, uint8_t code, const uint8_t rows[8])
{
    ModulePanelDefineChar(static_cast<ModulePanel*>(panel), code, rows);
}

namespace {

struct Change {
    uint8_t col, row;
};

struct ModulePanelFixture : ::testing::Test {
    ModulePanel m_panel{};
    std::vector<Change> m_changes;

    static void Record(void* ctx, uint8_t col, uint8_t row)
    {
        static_cast<ModulePanelFixture*>(ctx)->m_changes.push_back({col, row});
    }
    void SetUp() override
    {
        ModulePanelInit(&m_panel, g_lcdRomA00, &Record, this);
        g_pLcdDlg = &m_panel;
    }
    void TearDown() override { g_pLcdDlg = nullptr; }
};

TEST_F(ModulePanelFixture, StartsOnBlankAndReportsEveryWrite)
{
    const LcdController& lcd = m_panel.Controller();
    EXPECT_TRUE(lcd.m_displayOn);
    EXPECT_FALSE(lcd.m_cursorOn);
    EXPECT_FALSE(lcd.m_blinkOn);
    ASSERT_EQ(m_changes.size(), 1U);
    EXPECT_EQ(m_changes[0].col, MODULE_PANEL_ALL);

    LcdPutString(14, 0, "Hi!"); /* wraps to column 0 of row 0 */
    LcdPutNum2(3, 1, 42);
    EXPECT_EQ(lcd.CellCode(14, 0), 'H');
    EXPECT_EQ(lcd.CellCode(15, 0), 'i');
    EXPECT_EQ(lcd.CellCode(0, 0), '!');
    EXPECT_EQ(lcd.CellCode(3, 1), '4');
    EXPECT_EQ(lcd.CellCode(4, 1), '2');
    EXPECT_EQ(m_panel.m_lcdText[LCD_COLS + 4], '2');
    ASSERT_EQ(m_changes.size(), 6U);
    EXPECT_EQ(m_changes[5].col, 4);
    EXPECT_EQ(m_changes[5].row, 1);
    LcdClear();
    for (uint8_t i = 0; i < LCD_CELLS; ++i)
        EXPECT_EQ(lcd.CellCode(static_cast<uint8_t>(i & 15), static_cast<uint8_t>(i >> 4)), ' ');
    EXPECT_EQ(lcd.m_drops.count, 0U);
}

TEST_F(ModulePanelFixture, RedefiningAGlyphChangesEveryCellShowingItAtOnce)
{
    const uint8_t bar[8] = {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10};
    const uint8_t full[8] = {0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F};
    LcdDefineChar(2, bar);
    for (const uint8_t col : {uint8_t{0}, uint8_t{7}, uint8_t{15}})
        LcdPutChar(col, 1, 2);
    LcdPutChar(5, 0, 10); /* 10 shows CGRAM 2 as well */
    const uint64_t clockBefore = m_panel.NowNs();
    m_changes.clear();

    LcdDefineChar(2 + 8, full); /* folds to code 2 */
    ASSERT_EQ(m_changes.size(), 1U);
    EXPECT_EQ(m_changes[0].col, MODULE_PANEL_ALL);
    const LcdController& lcd = m_panel.Controller();
    const struct {
        uint8_t col, row;
    } cells[] = {{0, 1}, {7, 1}, {15, 1}, {5, 0}};
    for (const auto& cell : cells) {
        uint8_t dots[8];
        lcd.CellDots(cell.col, cell.row, m_panel.NowNs(), dots);
        for (uint8_t r = 0; r < 8; ++r)
            EXPECT_EQ(dots[r], 0x1F) << int{cell.col} << "," << int{cell.row};
    }
    /* Only CGRAM was written: an address set, 8 bytes, the way back. */
    EXPECT_EQ(m_panel.NowNs() - clockBefore, 10 * (LCD_EXEC_NS + 2000U));
    EXPECT_EQ(lcd.m_drops.count, 0U);
}

} // namespace
