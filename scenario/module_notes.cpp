// The module panel's notes and its busy warning, in words.
#include "scenario/module_notes.h"

#include <cinttypes>
#include <cstdio>

#include "lcd/lcd_panel.h"

// Puts the state of a display controller into words. One function lists the cells that show custom
// glyphs and then the cursor, the other describes an access dropped while the controller was busy;
// they share no state and can be called in either order.
std::string ModulePanelNotes(const LcdController& lcd, const uint8_t* cells)
{
    std::string notes;
    char part[32];
    for (uint8_t i = 0; i < LCD_CELLS; ++i) {
        if (cells[i] > 0x0F)
            continue;
        std::snprintf(part, sizeof part, " r%uc%02u=glyph %u", i / LCD_COLS, i % LCD_COLS, cells[i] & 7u);
        // The heading goes in only before the first glyph found, so notes still empty after the
        // loop means there was none.
        notes += notes.empty() ? "custom glyphs:" : "";
        notes += part;
    }
    if (!notes.empty())
        notes += '\n';
    uint8_t col = 0;
    uint8_t row = 0;
    if (lcd.m_displayOn && lcd.m_cursorOn && lcd.CursorCell(&col, &row)) {
        std::snprintf(part, sizeof part, "cursor at row %u, col %u", row, col);
        notes += std::string(part) + (lcd.m_blinkOn ? ", blinking\n" : "\n");
    }
    return notes;
}

std::string BusyDropText(const LcdBusyDrops& drops)
{
    char text[96];
    const char* kind = drops.kind == LCD_ACCESS_INSTRUCTION ? "instruction"
        : drops.kind == LCD_ACCESS_DATA_WRITE               ? "data write"
                                                            : "data read";
    char code[8] = "";
    if (drops.kind != LCD_ACCESS_DATA_READ)
        std::snprintf(code, sizeof code, " 0x%02X", drops.code);
    // 1520000 ns splits into 1 and 520000, giving "1.520000ms"; without the zero padding 1000050
    // ns would read as 1.50.
    std::snprintf(text, sizeof text, "%s%s at t=%" PRIu64 ".%06" PRIu64 "ms arrived while busy", kind, code,
        drops.timeNs / 1000000u, drops.timeNs % 1000000u);
    return text;
}
