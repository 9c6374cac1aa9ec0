// What the glass shows: the 16-column window onto DDRAM, the cursor and its
// blink, and the dot rows of each character from CGRAM or the ROM.
#include "lcd_controller.h"

#include "lcd/lcd_flash.h"

/* The DDRAM address shown at a visible cell. */
static uint8_t CellAddress(const LcdController& lcd, uint8_t col, uint8_t row)
{
    if (!lcd.m_twoLines)
        return static_cast<uint8_t>((lcd.m_shift + col) % LCD_DDRAM_SIZE);
    const uint8_t column = static_cast<uint8_t>((lcd.m_shift + col) % LCD_LINE_WIDTH);
    return (row & 1) != 0 ? static_cast<uint8_t>(0x40 | column) : column;
}

uint8_t LcdController::CellCode(uint8_t col, uint8_t row) const
{
    return m_ddram[DdramIndex(CellAddress(*this, static_cast<uint8_t>(col % LCD_MODULE_COLS), row))];
}

bool LcdController::CursorCell(uint8_t* col, uint8_t* row) const
{
    if (m_addressCgram)
        return false;
    uint8_t line = 0;
    uint8_t column = m_address;
    uint8_t width = LCD_DDRAM_SIZE;
    if (m_twoLines) {
        line = (m_address & 0x40) != 0 ? 1 : 0;
        column = m_address & 0x3F;
        width = LCD_LINE_WIDTH;
    }
    if (column >= width)
        return false;
    const uint8_t offset = static_cast<uint8_t>((column + width - m_shift) % width);
    if (offset >= LCD_MODULE_COLS)
        return false;
    *col = offset;
    *row = line;
    return true;
}

bool LcdController::IsBlinkBlockPhase(uint64_t nowNs) const
{
    /* Modulo 2^64: a power-on before the host's origin (a chip's module
       powers on while the chip is held in reset) is written as it wraps. */
    const uint64_t since = nowNs - m_powerOnNs;
    return (since / LCD_BLINK_PHASE_NS) % 2 == 0;
}

void LcdController::Glyph(uint8_t code, uint8_t rows[LCD_GLYPH_ROWS]) const
{
    if (code < 16) {
        const uint8_t* glyph = &m_cgram[static_cast<uint8_t>((code & 7) << 3)]; /* 8 rows a character */
        for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r)
            rows[r] = glyph[r] & 0x1F;
        return;
    }
    for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r)
        rows[r] = m_rom != nullptr ? static_cast<uint8_t>(LcdFlashByte(&m_rom[code][r]) & 0x1F) : 0;
}

void LcdController::CellDots(uint8_t col, uint8_t row, uint64_t nowNs, uint8_t rows[LCD_GLYPH_ROWS]) const
{
    if (!m_displayOn || !IsRowShown(row)) {
        for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r)
            rows[r] = 0;
        return;
    }
    Glyph(CellCode(col, row), rows);
    uint8_t cursorCol = 0;
    uint8_t cursorRow = 0;
    if (!CursorCell(&cursorCol, &cursorRow) || cursorCol != col % LCD_MODULE_COLS || cursorRow != row)
        return;
    if (m_cursorOn)
        rows[LCD_GLYPH_ROWS - 1] = 0x1F;
    if (m_blinkOn && IsBlinkBlockPhase(nowNs)) {
        for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r)
            rows[r] = 0x1F;
    }
}
