// The character-LCD module's controller: display data RAM (DDRAM), character
// generator RAM (CGRAM), the address counter, the instruction set, the busy
// flag on the caller's clock, the 8-bit and 4-bit bus on the module's pins,
// and what a host needs to draw the 16x2 glass. Time is always the host's,
// in nanoseconds since its own origin; the model never reads a clock.
// Includes only <stdint.h> and lcd/lcd_flash.h; no heap, no exceptions.
#ifndef BRELLIX_MODULE_LCD_CONTROLLER_H
#define BRELLIX_MODULE_LCD_CONTROLLER_H

#include <stdint.h>

/** A character ROM: 8 dot rows per code, bit 4 the leftmost of 5 columns. */
typedef const uint8_t (*LcdRomTable)[8];

enum : uint8_t {
    LCD_MODULE_COLS = 16,
    LCD_MODULE_ROWS = 2,
    LCD_DDRAM_SIZE = 80,
    LCD_LINE_WIDTH = 40, /* DDRAM cells per line in two-line mode */
    LCD_CGRAM_SIZE = 64,
    LCD_GLYPH_ROWS = 8,
};

/** Execution times at the nominal 270 kHz oscillator, the power-on reset, and
    the bus's shortest times at 5 V: E's pulse, data and RS settled before E
    falls, and kept after it. */
enum : uint32_t {
    LCD_E_PULSE_MIN_NS = 230,
    LCD_DATA_SETUP_MIN_NS = 80,
    LCD_DATA_HOLD_MIN_NS = 10,
    LCD_EXEC_NS = 37000UL,             /* most instructions, data write and read */
    LCD_EXEC_HOME_NS = 1520000UL,      /* clear display, return home */
    LCD_POWER_ON_BUSY_NS = 10000000UL, /* internal reset after power-on */
    LCD_BLINK_PHASE_NS = 409600000UL,  /* each of the two blink phases */
};

/** What arrived while the controller was busy and was dropped. */
enum LcdAccess : uint8_t {
    LCD_ACCESS_INSTRUCTION = 0,
    LCD_ACCESS_DATA_WRITE = 1,
    LCD_ACCESS_DATA_READ = 2,
};

/** The count of accesses dropped because they arrived while busy, and the
    first one of them, so a host can warn once with its code and time. */
struct LcdBusyDrops {
    uint32_t count;  /* saturates, never wraps */
    uint8_t kind;    /* LcdAccess of the first drop */
    uint8_t code;    /* its instruction or data byte; 0 for a read */
    uint64_t timeNs; /* when it arrived */
};

struct LcdController {
    uint8_t m_ddram[LCD_DDRAM_SIZE];
    uint8_t m_cgram[LCD_CGRAM_SIZE];
    uint8_t m_address;      /* the address counter, 7 bits */
    bool m_addressCgram;    /* the last address set named CGRAM */
    uint8_t m_dataRegister; /* what the next data read returns */
    uint8_t m_shift;        /* display shift: DDRAM column shown in column 0 */
    bool m_increment;       /* entry mode I/D */
    bool m_shiftOnWrite;    /* entry mode S */
    bool m_displayOn;
    bool m_cursorOn;
    bool m_blinkOn;
    bool m_eightBit;      /* function set DL */
    bool m_twoLines;      /* function set N */
    bool m_tallFont;      /* function set F: kept, the 16x2 glass has 8 dot rows */
    bool m_lowNibbleNext; /* 4-bit bus: the high nibble has been taken */
    bool m_e;             /* E at the previous pin change */
    uint8_t m_busByte;    /* 4-bit bus: high nibble written, or byte read */
    uint64_t m_powerOnNs;
    uint64_t m_busyUntilNs;
    LcdRomTable m_rom;
    LcdBusyDrops m_drops;

    /** The internal reset at power-on: display, cursor and blink off, 8-bit
        bus, one line, 5x8 dots, increment, no shift, DDRAM all 0x20, CGRAM
        all 0 (undefined on a real module), busy for 10 ms from nowNs. */
    void PowerOn(LcdRomTable rom, uint64_t nowNs);

    /** Execute one instruction byte (RS=0, RW=0); dropped while busy. */
    void WriteInstruction(uint8_t code, uint64_t nowNs);
    /** Write a byte to the RAM the last address set named; dropped while busy. */
    void WriteData(uint8_t data, uint64_t nowNs);
    /** The busy flag (bit 7) and the address counter: always answered. */
    uint8_t ReadStatus(uint64_t nowNs) const;
    /** The data register, then the counter moves; 0 and dropped while busy. */
    uint8_t ReadData(uint64_t nowNs);
    /** Whether the last accepted access is still executing at nowNs. */
    bool IsBusy(uint64_t nowNs) const { return nowNs < m_busyUntilNs; }

    /** The module's pins at nowNs as the host drives them: writes are taken
        on E's falling edge, reads done on its rising edge. Returns the levels
        the module drives on D7-D0 while RW and E are high, else 0. In 4-bit
        mode only D7-D4 carry data, high nibble first. */
    uint8_t DrivePins(bool rs, bool rw, bool e, uint8_t data, uint64_t nowNs);

    /** The code shown at a place of a line, through the display shift:
        position 0 is what the line's first column shows at no shift (a
        module's geometry says which cell shows which place). */
    uint8_t LineCode(uint8_t line, uint8_t position) const;
    /** Whether a line is driven (one-line mode drives line 0). */
    bool IsLineShown(uint8_t line) const { return m_twoLines || line == 0; }
    /** The line and place the cursor is at, through the display shift;
        false when the counter names CGRAM or no DDRAM cell. */
    bool CursorPlace(uint8_t* line, uint8_t* position) const;
    /** The 8 dot rows a place shows at nowNs: its glyph, the cursor's
        underline on row 7, the blink block; nothing while the display is
        off or the line is not driven. */
    void PlaceDots(uint8_t line, uint8_t position, uint64_t nowNs, uint8_t rows[LCD_GLYPH_ROWS]) const;

    /** The 16x2 glass, cell by cell, as the engine's panel is. */
    /** The code shown at a visible cell, through the display shift. */
    uint8_t CellCode(uint8_t col, uint8_t row) const;
    /** Whether a row of the glass is driven (one-line mode drives row 0). */
    bool IsRowShown(uint8_t row) const { return IsLineShown(row); }
    /** The visible cell under the cursor position; false when the counter
        names CGRAM or a DDRAM cell outside the 16-column window. */
    bool CursorCell(uint8_t* col, uint8_t* row) const;
    /** True in the blink phase that lights all dots of the cursor's cell;
        the phases count from m_powerOnNs, modulo 2^64. */
    bool IsBlinkBlockPhase(uint64_t nowNs) const;
    /** The 8 dot rows of a code: 0-15 the CGRAM glyphs (code & 7), else ROM. */
    void Glyph(uint8_t code, uint8_t rows[LCD_GLYPH_ROWS]) const;
    /** The 8 dot rows a visible cell shows at nowNs: its glyph, the cursor's
        underline on row 7, the blink block; nothing while the display is off. */
    void CellDots(uint8_t col, uint8_t row, uint64_t nowNs, uint8_t rows[LCD_GLYPH_ROWS]) const;

    /** Where a DDRAM address lives in m_ddram; LCD_DDRAM_SIZE in the gap. */
    uint8_t DdramIndex(uint8_t address) const;
    /** The RAM byte the counter names; 0x20 for an address outside DDRAM. */
    uint8_t RamAtAddress() const;
    /** Move the counter one step as I/D says, skipping the DDRAM gap. */
    void StepAddress(bool increment);
    /** Move the display window one column; each line wraps on its own. */
    void ShiftDisplay(bool left);
    /** Count an access that arrived while busy; keep the first. */
    void DropBusy(uint8_t kind, uint8_t code, uint64_t nowNs);
};

#endif
