// The controller's instructions, its RAMs and address counter, the display
// window, the cursor, and the busy flag, each from the documented behaviour.
#include "module_fixture.h"

TEST_F(ModuleTest, PowerOnIsTheDocumentedInternalReset)
{
    EXPECT_FALSE(m_lcd.m_displayOn);
    EXPECT_FALSE(m_lcd.m_cursorOn);
    EXPECT_FALSE(m_lcd.m_blinkOn);
    EXPECT_TRUE(m_lcd.m_eightBit);
    EXPECT_FALSE(m_lcd.m_twoLines);
    EXPECT_FALSE(m_lcd.m_tallFont);
    EXPECT_TRUE(m_lcd.m_increment);
    EXPECT_FALSE(m_lcd.m_shiftOnWrite);
    EXPECT_EQ(m_lcd.m_shift, 0);
    for (uint8_t code : m_lcd.m_ddram)
        EXPECT_EQ(code, 0x20);
    for (uint8_t byte : m_lcd.m_cgram)
        EXPECT_EQ(byte, 0);
    // Both times are absolute, so these two lines hold only for a module powered on at time 0.
    // They pin the boundary: the last nanosecond of the reset is busy, the next one is free.
    EXPECT_EQ(m_lcd.ReadStatus(LCD_POWER_ON_BUSY_NS - 1), 0x80) << "busy through the internal reset";
    EXPECT_EQ(m_lcd.ReadStatus(LCD_POWER_ON_BUSY_NS), 0x00);
}

TEST_F(ModuleTest, ClearDisplayBlanksResetsCounterShiftAndIncrement)
{
    // Each instruction before the clear puts a different piece of state away from its reset value,
    // so a clear that missed one would show below. The text goes in before 0x05, while writes
    // still increment and leave the window alone.
    StartTwoLines();
    Write("Hello");
    Send(0x18);     /* display shifted left */
    Send(0x05);     /* decrement, shift on write */
    Send(0x40 | 3); /* the counter on CGRAM */
    Send(0x01);
    EXPECT_EQ(Row(0), std::string(16, ' '));
    EXPECT_EQ(m_lcd.ReadStatus(m_now), 0x00);
    EXPECT_FALSE(m_lcd.m_addressCgram);
    EXPECT_EQ(m_lcd.m_shift, 0);
    EXPECT_TRUE(m_lcd.m_increment);
    EXPECT_TRUE(m_lcd.m_shiftOnWrite) << "clear leaves S as it was";
}

TEST_F(ModuleTest, ReturnHomeUndoesShiftAndKeepsText)
{
    StartTwoLines();
    Write("Hello");
    Send(0x18);
    Send(0x18);
    // The counter is parked on the second line, so the 0x00 read after the return home can only
    // come from the instruction. With the two shifts still in force the row would begin with
    // "llo".
    Send(0x80 | 0x45);
    Send(0x02);
    EXPECT_EQ(Row(0), "Hello           ");
    EXPECT_EQ(m_lcd.ReadStatus(m_now), 0x00);
    EXPECT_EQ(m_lcd.m_shift, 0);
}

// One instruction code and the flags expected after it. What a, b and c stand for depends on the
// test: direction and shift for entry mode, where c stays false, and width, lines and font for
// function set.
struct FlagCase {
    uint8_t code;
    bool a, b, c;
};

TEST_F(ModuleTest, EntryModeSetsDirectionAndShift)
{
    // Bit 1 is the direction and bit 0 the shift: 0x06 ends in binary 10, so it increments without
    // shifting.
    const FlagCase cases[] = {
        {0x04, false, false, false}, {0x05, false, true, false}, {0x06, true, false, false}, {0x07, true, true, false}};
    for (const FlagCase& c : cases) {
        Send(c.code);
        EXPECT_EQ(m_lcd.m_increment, c.a) << std::hex << int(c.code);
        EXPECT_EQ(m_lcd.m_shiftOnWrite, c.b) << std::hex << int(c.code);
    }
}

TEST_F(ModuleTest, DisplayControlSetsDisplayCursorBlink)
{
    // The eight codes run through each combination of the three low bits. No reset is needed
    // between them, because an instruction overwrites all three flags.
    for (uint8_t code = 0x08; code <= 0x0F; ++code) {
        Send(code);
        EXPECT_EQ(m_lcd.m_displayOn, (code & 4) != 0) << std::hex << int(code);
        EXPECT_EQ(m_lcd.m_cursorOn, (code & 2) != 0) << std::hex << int(code);
        EXPECT_EQ(m_lcd.m_blinkOn, (code & 1) != 0) << std::hex << int(code);
    }
}

TEST_F(ModuleTest, FunctionSetSetsWidthLinesFont)
{
    // Bit 4 selects the 8-bit bus, bit 3 two lines, bit 2 the tall font: 0x34 is 8-bit, one line,
    // tall. 0x3C comes after 0x20 has set 4-bit mode and must still be decoded as one whole byte,
    // so Send has to work above the level of nibbles.
    const FlagCase cases[] = {{0x38, true, true, false}, {0x30, true, false, false}, {0x34, true, false, true},
        {0x28, false, true, false}, {0x20, false, false, false}, {0x3C, true, true, true}};
    for (const FlagCase& c : cases) {
        Send(c.code);
        EXPECT_EQ(m_lcd.m_eightBit, c.a) << std::hex << int(c.code);
        EXPECT_EQ(m_lcd.m_twoLines, c.b) << std::hex << int(c.code);
        EXPECT_EQ(m_lcd.m_tallFont, c.c) << std::hex << int(c.code);
    }
}

TEST_F(ModuleTest, CursorShiftMovesCounterDisplayShiftMovesWindow)
{
    struct Case {
        uint8_t code;
        uint8_t address;
        uint8_t shift;
    };
    const Case cases[] = {
        {0x10, 0x04, 0},  /* cursor left */
        {0x14, 0x06, 0},  /* cursor right */
        {0x18, 0x05, 1},  /* display left: the counter stays */
        {0x1C, 0x05, 39}, /* display right from 0 wraps */
    };
    for (const Case& c : cases) {
        // A fresh module per case keeps the shift of one case out of the next; the wrap to 39 is
        // only right when starting from 0.
        SetUp();
        StartTwoLines();
        Send(0x80 | 0x05);
        Send(c.code);
        EXPECT_EQ(m_lcd.ReadStatus(m_now), c.address) << std::hex << int(c.code);
        EXPECT_EQ(m_lcd.m_shift, c.shift) << std::hex << int(c.code);
    }
}

TEST_F(ModuleTest, SetAddressChoosesTheRamOfDataReadsAndWrites)
{
    StartTwoLines();
    // 0x2A is 42, or 5 * 8 + 2: row 2 of character 5. The write below moves the counter on to
    // 0x2B.
    Send(0x40 | 0x2A);
    EXPECT_EQ(m_lcd.ReadStatus(m_now), 0x2A);
    Write("\x15");
    EXPECT_EQ(m_lcd.m_cgram[0x2A], 0x15);
    EXPECT_EQ(Row(0), std::string(16, ' ')) << "a CGRAM write leaves DDRAM alone";
    Send(0x80 | 0x45);
    EXPECT_EQ(m_lcd.ReadStatus(m_now), 0x45);
    Write("Z");
    EXPECT_EQ(m_lcd.CellCode(5, 1), 'Z');
    // 0x2B is where the counter stood before the DDRAM address was set. A 'Z' found there would
    // mean the set address had not switched the RAM.
    EXPECT_EQ(m_lcd.m_cgram[0x2B], 0);
}

TEST_F(ModuleTest, AddressCounterSkipsTheGapBothWays)
{
    struct Case {
        bool twoLines;
        bool increment;
        uint8_t from, to;
    };
    // In two-line mode the lines are 0x00-0x27 and 0x40-0x67, and only a step off the end of a
    // line jumps. An address set inside the gap, such as 0x3A, just steps by one. One-line mode is
    // a single run, 0x00-0x4F.
    const Case cases[] = {
        {true, true, 0x27, 0x40},
        {true, true, 0x67, 0x00},
        {true, true, 0x3A, 0x3B},
        {true, false, 0x40, 0x27},
        {true, false, 0x00, 0x67},
        {true, false, 0x41, 0x40},
        {false, true, 0x4F, 0x00},
        {false, true, 0x27, 0x28},
        {false, false, 0x00, 0x4F},
    };
    for (const Case& c : cases) {
        SetUp();
        // Lines and direction are set before the address because the single write below makes its
        // step under both of them.
        Send(c.twoLines ? 0x38 : 0x30);
        Send(c.increment ? 0x06 : 0x04);
        Send(static_cast<uint8_t>(0x80 | c.from));
        Write("x");
        EXPECT_EQ(m_lcd.ReadStatus(m_now), c.to) << std::hex << int(c.from) << (c.increment ? " up" : " down");
    }
}

TEST_F(ModuleTest, TextRunsFromTheFirstLineIntoTheSecond)
{
    StartTwoLines();
    // Two cells are left on the first line, so 'A' and 'B' fill 0x26 and 0x27 and 'C' has to cross
    // the gap.
    Send(0x80 | 0x26);
    Write("ABC");
    EXPECT_EQ(m_lcd.m_ddram[0x26], 'A');
    EXPECT_EQ(m_lcd.m_ddram[0x27], 'B');
    EXPECT_EQ(m_lcd.CellCode(0, 1), 'C') << "0x27 is followed by 0x40";
}

/* Each DDRAM cell holds its own code: 0x80 + k at 0x00 + k, 0xA8 + k at 0x40 + k. */
class ShiftTest : public ModuleTest {
protected:
    // Needs the counter at 0x00, incrementing, with no shift on write, as the start sequence
    // leaves it. The write with i = 40 crosses from 0x27 to 0x40, which is why the second line
    // begins at code 0xA8.
    void FillDdram()
    {
        StartTwoLines();
        for (uint8_t i = 0; i < LCD_DDRAM_SIZE; ++i)
            Write(std::string(1, static_cast<char>(0x80 + i)));
    }
};

TEST_F(ShiftTest, WindowShowsEachLineWrappingOnItsOwn)
{
    struct Case {
        uint8_t code;
        uint8_t count;
        uint8_t offset;
    };
    // The offset is left shifts minus right shifts, modulo 40: 40 lefts come back to 0, and 41
    // rights give -41, which is 39.
    const Case cases[] = {
        {0x18, 1, 1},  /* left 1: 0x01..0x10 */
        {0x1C, 1, 39}, /* right 1: 0x27 in column 0 */
        {0x18, 25, 25},
        {0x18, 40, 0},
        {0x1C, 41, 39},
    };
    for (const Case& c : cases) {
        SetUp();
        FillDdram();
        for (uint8_t i = 0; i < c.count; ++i)
            Send(c.code);
        for (uint8_t col = 0; col < LCD_MODULE_COLS; ++col) {
            // Both lines wrap at 40 separately. At offset 39, column 1 is (39 + 1) % 40 = 0, so
            // the top row shows 0x80 again; a shared ring of 80 cells would show 0xA8 there.
            const uint8_t column = static_cast<uint8_t>((c.offset + col) % 40);
            EXPECT_EQ(m_lcd.CellCode(col, 0), 0x80 + column) << "offset " << int(c.offset) << " col " << int(col);
            EXPECT_EQ(m_lcd.CellCode(col, 1), 0xA8 + column) << "offset " << int(c.offset) << " col " << int(col);
        }
    }
}

TEST_F(ShiftTest, OneLineModeWrapsOverEightyCellsAndShowsOneRow)
{
    // One-line mode has to be in force before the shift: one step right from 0 then puts 0x4F in
    // column 0 and 0x00 in column 1, where two-line mode would bring up 0x27.
    Send(0x30);
    Send(0x0C);
    Send(0x1C);
    Send(0x80 | 0x4F);
    Write("E");
    Send(0x80 | 0x00);
    Write("S");
    EXPECT_EQ(m_lcd.CellCode(0, 0), 'E');
    EXPECT_EQ(m_lcd.CellCode(1, 0), 'S');
    EXPECT_FALSE(m_lcd.IsRowShown(1));
    // The array is left uninitialised, so the zeros checked below must be written by CellDots even
    // for a row that is not driven.
    uint8_t rows[LCD_GLYPH_ROWS];
    m_lcd.CellDots(0, 1, m_now, rows);
    for (uint8_t dots : rows)
        EXPECT_EQ(dots, 0) << "the second row is not driven";
}

TEST_F(ModuleTest, ShiftOnWriteMovesTheTextNotTheCursor)
{
    StartTwoLines();
    // Increment with shift moves the window left once per write, so "AB" takes the shift from 0 to
    // 2.
    Send(0x07);
    Send(0x80 | 0x10);
    Write("AB");
    EXPECT_EQ(m_lcd.m_shift, 2);
    Send(0x05);
    Write("C");
    EXPECT_EQ(m_lcd.m_shift, 1) << "decrement shifts right";
    // Shift on write is still enabled here, so the unchanged shift comes from the counter being on
    // CGRAM.
    Send(0x40);
    Write("D");
    EXPECT_EQ(m_lcd.m_shift, 1) << "a CGRAM write shifts nothing";
}

TEST_F(ModuleTest, CursorCellFollowsTheCounterThroughTheWindow)
{
    struct Case {
        uint8_t address;
        uint8_t shiftsLeft;
        bool visible;
        uint8_t col, row;
    };
    // The cursor's column is the address within its line minus the shift, modulo 40, and it is
    // visible below 16. 0x12 with 3 shifts gives 18 - 3 = 15, the last column; 0x01 with 2 gives
    // -1, which is 39 and hidden; 0x67 with 39 gives 39 - 39 = 0 on row 1.
    const Case cases[] = {
        {0x00, 0, true, 0, 0},
        {0x45, 0, true, 5, 1},
        {0x10, 0, false, 0, 0},
        {0x12, 3, true, 15, 0},
        {0x01, 2, false, 0, 0},
        {0x67, 39, true, 0, 1},
    };
    for (const Case& c : cases) {
        SetUp();
        StartTwoLines();
        for (uint8_t i = 0; i < c.shiftsLeft; ++i)
            Send(0x18);
        Send(static_cast<uint8_t>(0x80 | c.address));
        // 0xFF is no valid cell, so a visible cursor must have had both outputs written.
        uint8_t col = 0xFF;
        uint8_t row = 0xFF;
        ASSERT_EQ(m_lcd.CursorCell(&col, &row), c.visible) << std::hex << int(c.address);
        if (c.visible) {
            EXPECT_EQ(col, c.col) << std::hex << int(c.address);
            EXPECT_EQ(row, c.row) << std::hex << int(c.address);
        }
    }
    Send(0x40);
    uint8_t col = 0;
    uint8_t row = 0;
    EXPECT_FALSE(m_lcd.CursorCell(&col, &row)) << "no cursor while the counter names CGRAM";
}

TEST_F(ModuleTest, BlinkPhasesAlternateOnTheHostsClock)
{
    const uint64_t phase = LCD_BLINK_PHASE_NS;
    /* A power-on before the host's origin, as a chip's module has, wraps. */
    for (const uint64_t start : {3000000000ULL, 0 - 65000000ULL}) {
        // Phases count from the power-on time, block first, each including its first nanosecond
        // and excluding its end. For the second start, 65 ms below zero in unsigned arithmetic,
        // the elapsed time has to come from an unsigned subtraction, which stays right when the
        // clock passes zero.
        m_lcd.PowerOn(g_lcdRomA00, start);
        EXPECT_TRUE(m_lcd.IsBlinkBlockPhase(start)) << start;
        EXPECT_TRUE(m_lcd.IsBlinkBlockPhase(start + phase - 1)) << start;
        EXPECT_FALSE(m_lcd.IsBlinkBlockPhase(start + phase)) << start;
        EXPECT_FALSE(m_lcd.IsBlinkBlockPhase(start + 2 * phase - 1)) << start;
        EXPECT_TRUE(m_lcd.IsBlinkBlockPhase(start + 2 * phase)) << start;
    }
}

TEST_F(ModuleTest, CellDotsDrawUnderlineBlinkAndDisplayOff)
{
    StartTwoLines();
    Write("A");
    // The write left the counter on cell 1; this brings the cursor back onto the 'A' that the
    // cases examine.
    Send(0x80);
    uint8_t glyph[LCD_GLYPH_ROWS];
    m_lcd.Glyph('A', glyph);
    // Counted from a power-on at 0, even phases show the block and odd ones the character, so 2
    // and 3 give one of each.
    const uint64_t blockPhase = 2 * uint64_t{LCD_BLINK_PHASE_NS};
    const uint64_t charPhase = 3 * uint64_t{LCD_BLINK_PHASE_NS};
    struct Case {
        uint8_t control;
        uint64_t when;
        const char* shows; /* "glyph", "underline", "block", "nothing" */
    };
    // The block covers the underline while it lasts (0x0F), and in the character phase the
    // underline remains. 0x0B has cursor and blink on but the display bit clear, which blanks
    // everything.
    const Case cases[] = {
        {0x0C, blockPhase, "glyph"},
        {0x0E, charPhase, "underline"},
        {0x0D, blockPhase, "block"},
        {0x0D, charPhase, "glyph"},
        {0x0F, charPhase, "underline"},
        {0x0F, blockPhase, "block"},
        {0x0B, blockPhase, "nothing"},
    };
    for (const Case& c : cases) {
        Send(c.control);
        uint8_t rows[LCD_GLYPH_ROWS];
        m_lcd.CellDots(0, 0, c.when, rows);
        const std::string shows = c.shows;
        for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r) {
            uint8_t expected = glyph[r];
            if (shows == "underline" && r == 7)
                expected = 0x1F;
            if (shows == "block")
                expected = 0x1F;
            if (shows == "nothing")
                expected = 0;
            EXPECT_EQ(rows[r], expected) << std::hex << int(c.control) << " " << shows << " row " << int(r);
        }
        m_lcd.CellDots(1, 0, c.when, rows);
        EXPECT_EQ(rows[7], 0) << "no cursor on another cell";
    }
}

TEST_F(ModuleTest, CgramGlyphsUseFiveBitsAndRepeatAtEightToFifteen)
{
    StartTwoLines();
    // Character 3 occupies CGRAM bytes 24 to 31, and the counter walks through them as the pattern
    // is written.
    Send(0x40 | (3 * 8));
    const uint8_t pattern[LCD_GLYPH_ROWS] = {0xE1, 0x02, 0xFF, 0x08, 0x10, 0x1F, 0x00, 0x15};
    for (uint8_t byte : pattern)
        Write(std::string(1, static_cast<char>(byte)));
    // Only the low three bits of the code pick a CGRAM glyph: 11 is 8 + 3, so it draws the same
    // bytes as 3.
    for (uint8_t code : {uint8_t{3}, uint8_t{11}}) {
        uint8_t rows[LCD_GLYPH_ROWS];
        m_lcd.Glyph(code, rows);
        for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r)
            EXPECT_EQ(rows[r], pattern[r] & 0x1F) << "code " << int(code) << " row " << int(r);
    }
    Send(0x40 | (3 * 8));
    EXPECT_EQ(Read(), 0xE1) << "the three high bits are plain RAM";
    Send(0x40 | 0x3F);
    Write("\x01\x02");
    EXPECT_EQ(m_lcd.m_cgram[0x3F], 1);
    EXPECT_EQ(m_lcd.m_cgram[0x00], 2) << "the CGRAM address wraps at 64";
}

TEST_F(ModuleTest, ReadDataReturnsRamAndMovesTheCounter)
{
    StartTwoLines();
    Write("ABC");
    Send(0x80);
    EXPECT_EQ(Read(), 'A');
    EXPECT_EQ(m_lcd.ReadStatus(m_now), 0x01);
    EXPECT_EQ(Read(), 'B');
    EXPECT_EQ(Read(), 'C');
    Send(0x05); /* decrement, shift on write: a read never shifts */
    Send(0x80 | 0x01);
    EXPECT_EQ(Read(), 'B');
    EXPECT_EQ(Read(), 'A');
    // The read at 0x00 stepped down to the end of the second line, the same wrap that a write
    // makes.
    EXPECT_EQ(m_lcd.ReadStatus(m_now), 0x67);
    EXPECT_EQ(m_lcd.m_shift, 0);
}

TEST_F(ModuleTest, ReadAfterWriteNeedsAnAddressSetOrCursorShift)
{
    StartTwoLines();
    Write("ABC");
    Send(0x80);
    Write("X");
    // RAM at the counter, now 0x01, holds 'B'. The read instead returns a data register that still
    // has the byte just written; an address set or a cursor shift reloads it from RAM.
    EXPECT_EQ(Read(), 'X') << "without an address set the first read is not RAM at the counter";
    Send(0x80 | 0x01);
    EXPECT_EQ(Read(), 'B');
    Write("Y"); /* at 0x02 */
    Send(0x10); /* cursor back to 0x02 */
    EXPECT_EQ(Read(), 'Y');
}

TEST_F(ModuleTest, InstructionWhileBusyIsDroppedAndTheFirstRecorded)
{
    StartTwoLines();
    const uint64_t clearAt = m_now;
    // The module is called directly with explicit times, so that the accesses below fall inside
    // the clear's busy time.
    m_lcd.WriteInstruction(0x01, clearAt);
    m_lcd.WriteInstruction(0x0F, clearAt + 10000);
    m_lcd.WriteData('Q', clearAt + 20000);
    EXPECT_EQ(m_lcd.ReadStatus(clearAt + 30000) & 0x80, 0x80) << "the busy flag is answered while busy";
    EXPECT_EQ(m_lcd.ReadData(clearAt + 40000), 0);
    // The status read is not counted; the instruction, the data write and the data read are. Kind,
    // code and time stay those of the first drop while the count goes on.
    EXPECT_EQ(m_lcd.m_drops.count, 3U);
    EXPECT_EQ(m_lcd.m_drops.kind, LCD_ACCESS_INSTRUCTION);
    EXPECT_EQ(m_lcd.m_drops.code, 0x0F);
    EXPECT_EQ(m_lcd.m_drops.timeNs, clearAt + 10000);
    EXPECT_FALSE(m_lcd.m_blinkOn);
    EXPECT_EQ(Row(0), std::string(16, ' '));
    EXPECT_EQ(m_lcd.ReadStatus(clearAt + 40000), 0x80) << "a dropped read leaves the counter";

    m_lcd.WriteInstruction(0x0F, clearAt + LCD_EXEC_HOME_NS);
    EXPECT_TRUE(m_lcd.m_blinkOn) << "accepted once 1.52 ms have passed";
    EXPECT_EQ(m_lcd.m_drops.count, 3U);
}

TEST_F(ModuleTest, BusyTimesFollowTheInstruction)
{
    struct Case {
        uint8_t code; /* 0: a data write */
        uint32_t busyNs;
    };
    const Case cases[] = {{0x01, LCD_EXEC_HOME_NS}, {0x02, LCD_EXEC_HOME_NS}, {0x06, LCD_EXEC_NS}, {0x0C, LCD_EXEC_NS},
        {0x14, LCD_EXEC_NS}, {0x38, LCD_EXEC_NS}, {0x40, LCD_EXEC_NS}, {0x80, LCD_EXEC_NS}, {0, LCD_EXEC_NS}};
    for (const Case& c : cases) {
        if (c.code != 0)
            m_lcd.WriteInstruction(c.code, m_now);
        else
            m_lcd.WriteData('d', m_now);
        // Busy time is half-open: the instruction's last nanosecond is busy, and a new access is
        // taken exactly at the end.
        EXPECT_TRUE(m_lcd.IsBusy(m_now + c.busyNs - 1)) << std::hex << int(c.code);
        EXPECT_FALSE(m_lcd.IsBusy(m_now + c.busyNs)) << std::hex << int(c.code);
        // The step must outlast the longest busy time, or the next case's instruction would be
        // dropped and its timing never start.
        m_now += kStepNs;
    }
    // The loop's 0x38 left two lines set, so the final check needs a fresh module, which also
    // starts the drop count at 0.
    SetUp();
    m_lcd.WriteInstruction(0x38, LCD_POWER_ON_BUSY_NS - 1);
    EXPECT_EQ(m_lcd.m_drops.count, 1U) << "nothing is taken during the internal reset";
    EXPECT_FALSE(m_lcd.m_twoLines);
}
