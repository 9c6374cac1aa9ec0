// What a line shows: the window onto DDRAM through the display shift, the
// cursor and its blink, and the dot rows of each character from CGRAM or
// the ROM; and the 16x2 glass cell by cell.
#include "lcd_controller.h"

#include "lcd/lcd_flash.h"

uint8_t LcdController::LineCode(uint8_t line, uint8_t position) const
{
    if (!m_twoLines)
        return m_ddram[DdramIndex(static_cast<uint8_t>((m_shift + position) % LCD_DDRAM_SIZE))];
    const uint8_t column = static_cast<uint8_t>((m_shift + position) % LCD_LINE_WIDTH);
    return m_ddram[DdramIndex((line & 1) != 0 ? static_cast<uint8_t>(0x40 | column) : column)];
}

uint8_t LcdController::CellCode(uint8_t col, uint8_t row) const
{
    return LineCode(row, static_cast<uint8_t>(col % LCD_MODULE_COLS));
}

bool LcdController::CursorPlace(uint8_t* line, uint8_t* position) const
{
    if (m_addressCgram)
        return false;
    uint8_t at = 0;
    uint8_t column = m_address;
    uint8_t width = LCD_DDRAM_SIZE;
    if (m_twoLines) {
        at = (m_address & 0x40) != 0 ? 1 : 0;
        column = m_address & 0x3F;
        width = LCD_LINE_WIDTH;
    }
    if (column >= width)
        return false;
    *line = at;
    *position = static_cast<uint8_t>((column + width - m_shift) % width);
    return true;
}

bool LcdController::CursorCell(uint8_t* col, uint8_t* row) const
{
    uint8_t line = 0;
    uint8_t position = 0;
    if (!CursorPlace(&line, &position) || position >= LCD_MODULE_COLS)
        return false;
    *col = position;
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
    // Codes 8-15 repeat 0-7: code 10 folds to 2, whose rows start at byte 16.
    if (code < 16) {
        const uint8_t* glyph = &m_cgram[static_cast<uint8_t>((code & 7) << 3)]; /* 8 rows a character */
        for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r)
            rows[r] = glyph[r] & 0x1F;
        return;
    }
    for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r)
        rows[r] = m_rom != nullptr ? static_cast<uint8_t>(LcdFlashByte(&m_rom[code][r]) & 0x1F) : 0;
}

void LcdController::PlaceDots(uint8_t line, uint8_t position, uint64_t nowNs, uint8_t rows[LCD_GLYPH_ROWS]) const
{
    if (!m_displayOn || !IsLineShown(line)) {
        for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r)
            rows[r] = 0;
        return;
    }
    Glyph(LineCode(line, position), rows);
    uint8_t cursorLine = 0;
    uint8_t cursorPosition = 0;
    if (!CursorPlace(&cursorLine, &cursorPosition) || cursorLine != line || cursorPosition != position)
        return;
    if (m_cursorOn)
        rows[LCD_GLYPH_ROWS - 1] = 0x1F;
    if (m_blinkOn && IsBlinkBlockPhase(nowNs)) {
        for (uint8_t r = 0; r < LCD_GLYPH_ROWS; ++r)
            rows[r] = 0x1F;
    }
}

void LcdController::CellDots(uint8_t col, uint8_t row, uint64_t nowNs, uint8_t rows[LCD_GLYPH_ROWS]) const
{
    PlaceDots(static_cast<uint8_t>(row & 1), static_cast<uint8_t>(col % LCD_MODULE_COLS), nowNs, rows);
}
