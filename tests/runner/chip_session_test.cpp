// The chip host's panel line as the hosts read it, from a stand-in host (a
// shell script answering one fixed line): codes, CGRAM, display, cursor and
// blink reach the glass the module look draws; a malformed line is a
// failure naming what the host said.
#include "chip/chip_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "chip/chip_device.h"
#include "chip/chip_protocol.h"
#include "module/lcd_look.h"
#include "scenario/step_checks.h"

namespace {

/* A host that is ready, runs nothing and answers panel with line. */
std::string StandInHost(const std::string& line)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string path = std::string(tmp != nullptr ? tmp : "/tmp") + "/chip_session_test.XXXXXX";
    const int fd = mkstemp(path.data());
    EXPECT_GE(fd, 0);
    close(fd);
    std::ofstream(path) << "#!/bin/sh\necho 'ready 16 keypad-shield'\nwhile read line; do\n"
                           "  case \"$line\" in\n    panel) echo '"
                        << line << "';;\n    *) echo 'state 5 running 0 0 0 0 0';;\n  esac\ndone\n";
    chmod(path.c_str(), 0700);
    return path;
}

/* 32 codes: "Hi" and glyph 0 on row 0, the rest spaces; CGRAM glyph 0 a box. */
std::string Line(const char* display, const char* cursor)
{
    std::string cells = "486900";
    for (int i = 3; i < 32; ++i)
        cells += "20";
    std::string cgram = "1f1111111111111f";
    cgram += std::string(128 - cgram.size(), '0');
    return std::string("panel lit ") + cells + " " + display + " " + cursor + " " + cgram;
}

struct Read {
    bool ok;
    PanelView panel;
    std::string failure;
};

/* The first controller of the glass a view shows, drawn as a chip's. */
LcdController Glass(const PanelView& view)
{
    LcdController lcd[2];
    LcdGlass glass;
    ChipGlass(view, LcdRomOf(LCD_ROM_A00), lcd, glass);
    return lcd[0];
}

Read ReadFrom(const std::string& line)
{
    ChipOptions options;
    options.host = StandInHost(line);
    options.elf = "any.elf";
    options.timeout = 5;
    ChipSession session;
    Read read{};
    read.ok = session.Start(options) && session.ReadPanel(read.panel);
    read.failure = session.Failure();
    std::remove(options.host.c_str());
    return read;
}

} // namespace

TEST(ChipSession, PanelLineReachesTheGlass)
{
    const Read read = ReadFrom(Line("on", "3,1,ub"));
    ASSERT_TRUE(read.ok) << read.failure;
    EXPECT_EQ(read.panel.cells[0], 'H');
    EXPECT_EQ(read.panel.cells[2], 0);
    EXPECT_TRUE(read.panel.displayOn && read.panel.cursorShown && read.panel.underline && read.panel.blink);
    LcdController lcd = Glass(read.panel);
    uint8_t dots[8];
    lcd.CellDots(2, 0, 0, dots); /* glyph 0 from the line's CGRAM */
    const uint8_t box[8] = {0x1F, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1F};
    EXPECT_EQ(std::string(dots, dots + 8), std::string(box, box + 8));
    /* The blink's block phase comes first, from the module's power-on while
       the chip is held in reset; then the underline alone. */
    const uint64_t underlineAt = LCD_BLINK_PHASE_NS - uint64_t{CHIP_STARTUP_MS} * 1000000;
    lcd.CellDots(3, 1, 0, dots);
    EXPECT_EQ(std::string(dots, dots + 8), std::string(8, '\x1F'));
    lcd.CellDots(3, 1, underlineAt - 1, dots);
    EXPECT_EQ(std::string(dots, dots + 8), std::string(8, '\x1F'));
    lcd.CellDots(3, 1, underlineAt, dots);
    EXPECT_EQ(std::string(dots, dots + 8), std::string(7, '\0') + "\x1F");
    lcd.CellDots(0, 0, 0, dots);
    uint8_t h[8];
    lcd.Glyph('H', h);
    EXPECT_EQ(std::string(dots, dots + 8), std::string(h, h + 8));

    const Read blinkOnly = ReadFrom(Line("on", "0,0,b"));
    ASSERT_TRUE(blinkOnly.ok) << blinkOnly.failure;
    lcd = Glass(blinkOnly.panel);
    lcd.CellDots(0, 0, LCD_BLINK_PHASE_NS, dots); /* no underline under the blink */
    EXPECT_EQ(std::string(dots, dots + 8), std::string(h, h + 8));

    const Read off = ReadFrom(Line("off", "-"));
    ASSERT_TRUE(off.ok) << off.failure;
    lcd = Glass(off.panel);
    lcd.CellDots(2, 0, 0, dots);
    EXPECT_EQ(std::string(dots, dots + 8), std::string(8, '\0'));
}

TEST(ChipSession, MalformedPanelLinesAreFailures)
{
    std::string shortCells = Line("on", "-");
    shortCells.erase(20, 2);
    std::string badHex = Line("on", "-");
    badHex[14] = 'z';
    std::string dark = Line("on", "-");
    dark.replace(6, 3, "dim"); /* neither lit nor dark */
    const std::string lines[] = {
        shortCells, badHex, Line("on", "16,0,u"),                 /* no column 16 */
        Line("on", "0,2,u"),                                      /* no row 2 */
        Line("on", "0,0,x"),                                      /* neither underline nor blink */
        Line("on", "-").substr(0, Line("on", "-").size() - 129),  /* no CGRAM */
        dark, Line("on", "-") + " on - " + std::string(128, '0'), /* a second controller on a 16x2 */
    };
    for (const std::string& line : lines) {
        const Read read = ReadFrom(line);
        EXPECT_FALSE(read.ok) << line;
        EXPECT_EQ(read.failure, "the chip host answered '" + line + "' to 'panel'");
    }
}
