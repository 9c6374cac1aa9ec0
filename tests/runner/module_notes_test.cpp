// What the module look says beyond the 32 bytes: the busy warning's words,
// and the glyph and cursor lines under a framed panel.
#include "scenario/module_notes.h"

#include <gtest/gtest.h>

#include "module/lcd_look.h"
#include "module/module_panel.h"

TEST(ModuleNotes, BusyDropNamesTheAccessAndItsTime)
{
    const struct {
        LcdBusyDrops drops;
        const char* text;
    } cases[] = {
        {{1, LCD_ACCESS_INSTRUCTION, 0x01, 41520000}, "instruction 0x01 at t=41.520000ms arrived while busy"},
        {{3, LCD_ACCESS_DATA_WRITE, 0x41, 7}, "data write 0x41 at t=0.000007ms arrived while busy"},
        {{1, LCD_ACCESS_DATA_READ, 0, 1000000000}, "data read at t=1000.000000ms arrived while busy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BusyDropText(c.drops), c.text);
}

TEST(ModuleNotes, GlyphCodesAndTheCursorAreNamed)
{
    ModulePanel panel{};
    ModulePanelInit(&panel, LcdRomOf(LCD_ROM_A00), nullptr, nullptr);
    EXPECT_EQ(ModulePanelNotes(panel.Controller(), panel.m_lcdText), "");

    panel.m_lcdText[0] = 0;
    panel.m_lcdText[16 + 12] = 9; /* shows glyph 1 */
    LcdDriverPutChar(&panel.m_driver, 3, 1, 'x');
    LcdDriverInstruction(&panel.m_driver, 0x0E); /* display and cursor on, no blink */
    EXPECT_EQ(ModulePanelNotes(panel.Controller(), panel.m_lcdText),
        "custom glyphs: r0c00=glyph 0 r1c12=glyph 1\ncursor at row 1, col 4\n");
    LcdDriverInstruction(&panel.m_driver, 0x0F);
    EXPECT_EQ(ModulePanelNotes(panel.Controller(), panel.m_lcdText).substr(43), "cursor at row 1, col 4, blinking\n");
    EXPECT_EQ(panel.Controller().m_drops.count, 0u); /* the driver waits out every busy time */
}
