// The 4-bit driver on the model bus: its start from any bus state, where its
// characters land, and that it never reaches the controller while busy.
#include <gtest/gtest.h>

#include "module/lcd_driver.h"
#include "module/lcd_model_bus.h"
#include "module/lcd_rom.h"

namespace {

struct DriverFixture : ::testing::Test {
    LcdModelBus m_model{};
    LcdDriver m_driver{};

    void SetUp() override { LcdModelBusInit(&m_model, g_lcdRomA00); }
    LcdController& Lcd() { return m_model.controller; }
    /* A byte straight on the controller, waiting out its execution. */
    void Direct(uint8_t code)
    {
        m_model.nowNs += LCD_EXEC_HOME_NS;
        Lcd().WriteInstruction(code, m_model.nowNs);
        m_model.nowNs += LCD_EXEC_HOME_NS;
    }
};

TEST_F(DriverFixture, StartReachesFourBitTwoLineDisplayOnFromAnyBusState)
{
    struct Case {
        const char* name;
        uint8_t before[3]; /* set-up on the controller first; 0 ends it */
        bool awaitLowNibble;
    };
    const Case cases[] = {
        {"power-on", {0, 0, 0}, false},
        {"8-bit two lines, display on", {0x38, 0x0F, 0}, false},
        {"4-bit awaiting a high nibble", {0x28, 0, 0}, false},
        {"4-bit awaiting a low nibble", {0x28, 0, 0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Lcd().m_busyUntilNs = 0;
        for (uint8_t code : c.before)
            if (code != 0)
                Direct(code);
        if (c.awaitLowNibble) {
            Lcd().DrivePins(false, false, true, 0x80, m_model.nowNs); /* half of a set-DDRAM */
            Lcd().DrivePins(false, false, false, 0x80, m_model.nowNs + 1000);
        }
        LcdDriverStart(&m_driver, &m_model.bus);
        EXPECT_FALSE(Lcd().m_eightBit);
        EXPECT_FALSE(Lcd().m_lowNibbleNext);
        EXPECT_TRUE(Lcd().m_twoLines);
        EXPECT_TRUE(Lcd().m_displayOn);
        EXPECT_FALSE(Lcd().m_cursorOn);
        EXPECT_FALSE(Lcd().m_blinkOn);
        EXPECT_TRUE(Lcd().m_increment);
        EXPECT_EQ(Lcd().m_address, 0);
        EXPECT_EQ(Lcd().CellCode(0, 0), ' ');
        EXPECT_EQ(Lcd().m_drops.count, 0U);
    }
}

TEST_F(DriverFixture, CharactersLandAtTheirAddressesSettingOnlyWhenNeeded)
{
    LcdDriverStart(&m_driver, &m_model.bus);
    struct Put {
        uint8_t col, row, ch;
        uint8_t ddramIndex; /* where m_ddram holds it: line 1 starts at 40 */
    };
    const Put puts[]
        = {{0, 0, 'A', 0}, {1, 0, 'B', 1}, {15, 0, 'C', 15}, {0, 1, 'D', 40}, {15, 1, 'E', 55}, {7, 1, 'F', 47}};
    for (const Put& p : puts) {
        LcdDriverPutChar(&m_driver, p.col, p.row, p.ch);
        EXPECT_EQ(Lcd().m_ddram[p.ddramIndex], p.ch) << p.ch;
        EXPECT_EQ(Lcd().CellCode(p.col, p.row), p.ch) << p.ch;
    }
    /* A run along a row costs one address set: the counter follows. */
    const uint64_t before = m_model.nowNs;
    LcdDriverPutChar(&m_driver, 3, 0, 'x');
    LcdDriverPutChar(&m_driver, 4, 0, 'y');
    LcdDriverPutChar(&m_driver, 5, 0, 'z');
    EXPECT_EQ(m_model.nowNs - before, 4 * (LCD_EXEC_NS + 2000U));
    EXPECT_EQ(Lcd().m_drops.count, 0U);
}

TEST_F(DriverFixture, DefineCharWritesCgramAndReturnsToDdram)
{
    LcdDriverStart(&m_driver, &m_model.bus);
    LcdDriverPutChar(&m_driver, 4, 1, 'a');
    const uint8_t rows[8] = {0xFF, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x1F, 0x00};
    LcdDriverDefineChar(&m_driver, 11, rows); /* folds to 3 */
    uint8_t glyph[8];
    Lcd().Glyph(3, glyph);
    for (uint8_t r = 0; r < 8; ++r)
        EXPECT_EQ(glyph[r], rows[r] & 0x1F) << int{r};
    EXPECT_FALSE(Lcd().m_addressCgram);
    LcdDriverPutChar(&m_driver, 5, 1, 'b'); /* right after 'a', no address set needed */
    EXPECT_EQ(Lcd().CellCode(5, 1), 'b');
    EXPECT_EQ(Lcd().m_drops.count, 0U);
}

} // namespace
