// The chip host's state and panel lines as the hosts parse them: each field
// where it belongs, and any other line refused whole, the struct untouched
// (a number out of its type's range, a sign, a word too many or too few).
#include "chip/chip_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string CELLS = "48690020202020202020202020202020"
                          "20202020202020202020202020202020";
const std::string CGRAM = "1f1111111111111f" + std::string(112, '0');

std::string Panel(const std::string& display, const std::string& cursor)
{
    return "panel " + display + " " + cursor + " " + CELLS + " " + CGRAM;
}

} // namespace

TEST(ChipLines, StateLineFillsEveryField)
{
    ChipStatus status;
    ASSERT_TRUE(ParseStateLine("state 18446744073709551615 reset-loop 3 4294967295 1 65 56176000", status));
    EXPECT_EQ(status.ns, UINT64_MAX);
    EXPECT_EQ(status.state, "reset-loop");
    EXPECT_EQ(status.resets, 3u);
    EXPECT_EQ(status.drops, UINT32_MAX);
    EXPECT_EQ(status.dropKind, 1u);
    EXPECT_EQ(status.dropCode, 65u);
    EXPECT_EQ(status.dropNs, 56176000u);
}

TEST(ChipLines, OtherStateLinesAreRefusedWhole)
{
    const char* const lines[] = {
        "",
        "state",
        "state 5 running 0 0 0 0",     /* a field short */
        "state 5 running 0 0 0 0 0 0", /* a field too many */
        "state 5 running 0 0 0 0 0 ",  /* a trailing space */
        "state 5  running 0 0 0 0 0",  /* two spaces */
        "state -1 running 0 0 0 0 0",  /* a sign */
        "state +5 running 0 0 0 0 0",
        "state 5 running 4294967296 0 0 0 0",           /* past 32 bits */
        "state 18446744073709551616 running 0 0 0 0 0", /* past 64 bits */
        "state 5 running 0 0 0 0 0x10",
        "state 5 sleeping 0 0 0 0 0", /* no such state */
        "state 5 runningrunningrunningrunningrunning 0 0 0 0 0",
        "State 5 running 0 0 0 0 0",
        "panel 5 running 0 0 0 0 0",
    };
    for (const char* line : lines) {
        ChipStatus status;
        status.ns = 7;
        EXPECT_FALSE(ParseStateLine(line, status)) << line;
        EXPECT_EQ(status.ns, 7u) << line;
        EXPECT_EQ(status.state, "running") << line;
    }
}

TEST(ChipLines, PanelLineFillsCellsGlyphsAndCursor)
{
    struct Case {
        const char* display;
        const char* cursor;
        bool on, shown;
        uint8_t col, row;
        bool underline, blink;
    };
    const Case cases[] = {
        {"on", "3,1,ub", true, true, 3, 1, true, true},
        {"on", "15,0,u", true, true, 15, 0, true, false},
        {"on", "0,1,b", true, true, 0, 1, false, true},
        {"off", "-", false, false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        ChipPanel panel;
        ASSERT_TRUE(ParsePanelLine(Panel(c.display, c.cursor), panel)) << c.cursor;
        EXPECT_EQ(panel.cells[0], 'H');
        EXPECT_EQ(panel.cells[2], 0);
        EXPECT_EQ(panel.cells[31], ' ');
        EXPECT_EQ(panel.cgram[0], 0x1F);
        EXPECT_EQ(panel.cgram[1], 0x11);
        EXPECT_EQ(panel.cgram[63], 0);
        EXPECT_EQ(panel.displayOn, c.on);
        EXPECT_EQ(panel.cursorShown, c.shown) << c.cursor;
        EXPECT_EQ(panel.underline, c.underline) << c.cursor;
        EXPECT_EQ(panel.blink, c.blink) << c.cursor;
        if (c.shown) {
            EXPECT_EQ(panel.cursorCol, c.col);
            EXPECT_EQ(panel.cursorRow, c.row);
        }
    }
    ChipPanel upper;
    ASSERT_TRUE(ParsePanelLine("panel on - " + std::string(64, 'F') + " " + std::string(128, 'a'), upper));
    EXPECT_EQ(upper.cells[5], 0xFF);
    EXPECT_EQ(upper.cgram[9], 0xAA);
}

TEST(ChipLines, OtherPanelLinesAreRefusedWhole)
{
    const std::string lines[] = {
        "",
        "panel",
        Panel("on", "-") + " 00",                        /* a word too many */
        Panel("on", "-") + "0",                          /* a digit too many */
        "panel on - " + CELLS + "00 " + CGRAM.substr(2), /* a byte moved over */
        "panel on - " + CELLS.substr(2) + " " + CGRAM,   /* a cell short */
        "panel on - " + CELLS + " " + CGRAM.substr(0, 126) + "g0",
        Panel("of", "-"),
        Panel("on", "16,0,u"), /* no column 16 */
        Panel("on", "0,2,u"),  /* no row 2 */
        Panel("on", "-1,0,u"),
        Panel("on", "+3,0,u"),
        Panel("on", "3,0"),
        Panel("on", "3,0,"),
        Panel("on", "3,0,bu"),
        Panel("on", "3,0,xub"),
        Panel("on", "3,0,ub,"),
        Panel("on", "4294967299,0,u"), /* wraps to 3 in 32 bits */
        "panel  on - " + CELLS + " " + CGRAM,
        "state on - " + CELLS + " " + CGRAM,
    };
    for (const std::string& line : lines) {
        ChipPanel panel;
        panel.cells[0] = 'x';
        EXPECT_FALSE(ParsePanelLine(line, panel)) << line;
        EXPECT_EQ(panel.cells[0], 'x') << line;
        EXPECT_FALSE(panel.cursorShown) << line;
    }
}
