// The chip host's state and panel lines as the hosts parse them: each field
// where it belongs, and any other line refused whole, the struct untouched
// (a number out of its type's range, a sign, a word too many or too few).
#include "chip/chip_lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// 64 hex digits, two per cell, so 32 cells for a 16x2: 48 is 'H', 69 is 'i', 00 is glyph code 0,
// and the rest are 20, spaces.
const std::string CELLS = "48690020202020202020202020202020"
                          "20202020202020202020202020202020";
// 16 digits and 112 zeros make 128, or 64 bytes: eight glyphs of eight rows. Glyph 0 is a box, 1f
// at top and bottom with 11 between; the other glyphs are blank.
const std::string CGRAM = "1f1111111111111f" + std::string(112, '0');

// The word order is fixed: lit, cells, display, cursor, CGRAM. It always says "lit" and always
// carries 16x2 cells, so cases about those words build their line by hand.
std::string Panel(const std::string& display, const std::string& cursor)
{
    return "panel lit " + CELLS + " " + display + " " + cursor + " " + CGRAM;
}

/* The state line with the timing faults after the drops. */
std::string State(const std::string& head)
{
    // The four zeros are the fault's count, kind, ns and atNs. A complete head is therefore
    // "state" and seven fields: ns, state, resets, drops, dropKind, dropCode, dropNs.
    return head + " 0 0 0 0";
}

} // namespace

TEST(ChipLines, StateLineFillsEveryField)
{
    ChipStatus status;
    ASSERT_TRUE(
        ParseStateLine("state 18446744073709551615 reset-loop 3 4294967295 1 65 56176000 2 1 125 51234000", status));
    // The largest values that fit, here and for drops, must be accepted; one more is refused in
    // the next test.
    EXPECT_EQ(status.ns, UINT64_MAX);
    EXPECT_EQ(status.state, "reset-loop");
    EXPECT_EQ(status.resets, 3u);
    EXPECT_EQ(status.drops, UINT32_MAX);
    EXPECT_EQ(status.dropKind, 1u);
    EXPECT_EQ(status.dropCode, 65u);
    EXPECT_EQ(status.dropNs, 56176000u);
    EXPECT_EQ(status.timing.count, 2u);
    EXPECT_EQ(status.timing.kind, TimingFaults::E_SHORT);
    EXPECT_EQ(status.timing.ns, 125u);
    EXPECT_EQ(status.timing.atNs, 51234000u);
}

TEST(ChipLines, OtherStateLinesAreRefusedWhole)
{
    // Heads passed to State get a valid tail, so the refusal has to come from the head. The last
    // two lines skip it because their fault lies in the tail itself.
    const std::string lines[] = {
        "", "state", State("state 5 running 0 0 0 0"),                                    /* a field short */
        State("state 5 running 0 0 0 0 0 0"),                                             /* a field too many */
        State("state 5 running 0 0 0 0 0") + " ",                                         /* a trailing space */
        State("state 5  running 0 0 0 0 0"),                                              /* two spaces */
        State("state -1 running 0 0 0 0 0"),                                              /* a sign */
        State("state +5 running 0 0 0 0 0"), State("state 5 running 4294967296 0 0 0 0"), /* past 32 bits */
        State("state 18446744073709551616 running 0 0 0 0 0"),                            /* past 64 bits */
        State("state 5 running 0 0 0 0 0x10"), State("state 5 sleeping 0 0 0 0 0"),       /* no such state */
        State("state 5 runningrunningrunningrunningrunning 0 0 0 0 0"), State("State 5 running 0 0 0 0 0"),
        State("panel 5 running 0 0 0 0 0"), "state 5 running 0 0 0 0 0", /* no timing faults */
        "state 5 running 0 0 0 0 0 1 4 100 7",                           /* no such fault */
    };
    for (const std::string& line : lines) {
        ChipStatus status;
        // No line here has 7 as its time, so a parser that stored the time before meeting a later
        // bad field would show 5 instead.
        status.ns = 7;
        EXPECT_FALSE(ParseStateLine(line, status)) << line;
        EXPECT_EQ(status.ns, 7u) << line;
        // A fresh ChipStatus already reads "running", so this catches a stored "sleeping" or other
        // name.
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
    // The styles are "ub", "u" and "b", and "-" hides the cursor. Column 15 is the last one a 16x2
    // allows.
    const Case cases[] = {
        {"on", "3,1,ub", true, true, 3, 1, true, true},
        {"on", "15,0,u", true, true, 15, 0, true, false},
        {"on", "0,1,b", true, true, 0, 1, false, true},
        {"off", "-", false, false, 0, 0, false, false},
    };
    for (const Case& c : cases) {
        PanelView panel;
        ASSERT_TRUE(ParsePanelLine(Panel(c.display, c.cursor), LCD_GEOMETRY_16X2, panel)) << c.cursor;
        EXPECT_EQ(panel.cells[0], 'H');
        // Code 0 is a glyph, not the end of the text: the cells after it must still be filled.
        EXPECT_EQ(panel.cells[2], 0);
        EXPECT_EQ(panel.cells[31], ' ');
        EXPECT_EQ(panel.cgram[0], 0x1F);
        EXPECT_EQ(panel.cgram[1], 0x11);
        EXPECT_EQ(panel.cgram[63], 0);
        EXPECT_EQ(panel.displayOn, c.on);
        EXPECT_EQ(panel.cursorShown, c.shown) << c.cursor;
        EXPECT_EQ(panel.underline, c.underline) << c.cursor;
        EXPECT_EQ(panel.blink, c.blink) << c.cursor;
        // A "-" gives no position, so the zeros in that case's col and row are only placeholders.
        if (c.shown) {
            EXPECT_EQ(panel.cursorCol, c.col);
            EXPECT_EQ(panel.cursorRow, c.row);
        }
    }
    // Upper-case hex digits are accepted as well as lower-case ones, and "dark" clears lit.
    PanelView upper;
    ASSERT_TRUE(ParsePanelLine(
        "panel dark " + std::string(64, 'F') + " on - " + std::string(128, 'a'), LCD_GEOMETRY_16X2, upper));
    EXPECT_EQ(upper.cells[5], 0xFF);
    EXPECT_EQ(upper.cgram[9], 0xAA);
    EXPECT_FALSE(upper.lit);
}

TEST(ChipLines, PanelLineOfAnySize)
{
    /* a 20x4: 80 cells, the cursor on row 3 */
    LcdGeometry twenty{};
    ASSERT_TRUE(ParseLcdGeometry("20x4", &twenty));
    PanelView panel;
    // 160 digits make 80 cells, each 0x44, so index 79 is the last one.
    ASSERT_TRUE(ParsePanelLine("panel lit " + std::string(160, '4') + " on 19,3,u " + CGRAM, twenty, panel));
    EXPECT_EQ(panel.cols, 20);
    EXPECT_EQ(panel.rows, 4);
    EXPECT_EQ(panel.cells[79], 0x44);
    EXPECT_EQ(panel.cursorCol, 19);
    EXPECT_EQ(panel.cursorRow, 3);
    // Columns run from 0 to 19 here; the limit follows the geometry passed in, as 16 is already
    // too far on a 16x2.
    EXPECT_FALSE(ParsePanelLine("panel lit " + std::string(160, '4') + " on 20,3,u " + CGRAM, twenty, panel));
    EXPECT_FALSE(ParsePanelLine(Panel("on", "-"), twenty, panel)) << "a 16x2's cells for a 20x4";
    /* a 40x4: two controllers, each with its own glyphs and cursor */
    LcdGeometry forty{};
    ASSERT_TRUE(ParseLcdGeometry("40x4", &forty));
    const std::string cells(320, '2');
    // The 160 cells come once for the whole glass; then display, cursor and CGRAM follow for the
    // first controller and again for the second.
    ASSERT_TRUE(
        ParsePanelLine("panel lit " + cells + " on - " + CGRAM + " off 39,2,b " + std::string(128, 'f'), forty, panel));
    EXPECT_TRUE(panel.displayOn);
    EXPECT_FALSE(panel.second.displayOn);
    // Display and cursor are independent: this controller is off, yet its cursor is still reported
    // as shown.
    EXPECT_TRUE(panel.second.cursorShown && panel.second.blink);
    EXPECT_EQ(panel.second.cursorCol, 39);
    EXPECT_EQ(panel.second.cgram[0], 0xFF);
    EXPECT_FALSE(ParsePanelLine("panel lit " + cells + " on - " + CGRAM, forty, panel)) << "one controller of two";
}

TEST(ChipLines, OtherPanelLinesAreRefusedWhole)
{
    // Where a byte is moved over, cells and CGRAM still total 192 digits, so each word's length
    // has to be checked by itself. The "g0" line has the right length and fails on the digit
    // alone. "bu" fails because the underline letter must come first.
    const std::string lines[] = {
        "",
        "panel",
        Panel("on", "-") + " 00",                            /* a word too many */
        Panel("on", "-") + "0",                              /* a digit too many */
        "panel lit " + CELLS + "00 on - " + CGRAM.substr(2), /* a byte moved over */
        "panel lit " + CELLS.substr(2) + " on - " + CGRAM,   /* a cell short */
        "panel lit " + CELLS + " on - " + CGRAM.substr(0, 126) + "g0",
        "panel dim " + CELLS + " on - " + CGRAM, /* neither lit nor dark */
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
        "panel  lit " + CELLS + " on - " + CGRAM,
        "state lit " + CELLS + " on - " + CGRAM,
    };
    for (const std::string& line : lines) {
        PanelView panel;
        // No line's cells start with the code of 'x', so any cell written before the refusal would
        // show.
        panel.cells[0] = 'x';
        EXPECT_FALSE(ParsePanelLine(line, LCD_GEOMETRY_16X2, panel)) << line;
        EXPECT_EQ(panel.cells[0], 'x') << line;
        EXPECT_FALSE(panel.cursorShown) << line;
    }
}
