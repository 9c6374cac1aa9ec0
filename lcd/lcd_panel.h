// Character panel: the 16x2 text array of the LCD module and the one write
// that stores a cell and draws it. The host decides how a cell is drawn by
// filling in m_drawCell; this file includes nothing beyond <stdint.h>.
#ifndef BRELLIX_LCD_PANEL_H
#define BRELLIX_LCD_PANEL_H

#include <stdint.h>

enum : uint8_t {
    LCD_COLS = 16,
    LCD_ROWS = 2,
    LCD_CELLS = LCD_COLS * LCD_ROWS,
};

struct LcdPanel;

/** Draws one cell of `panel` without touching its text array. */
typedef void (*LcdDrawCellFn)(LcdPanel* panel, uint8_t col, uint8_t row, uint8_t ch);

struct LcdPanel {
    /** Character codes, row-major: index = row * 16 + col. */
    uint8_t m_lcdText[LCD_CELLS];
    /** How this host draws a cell; null for a panel that only stores. A plain
        function pointer rather than a virtual: one load and a call on a
        Cortex-M0+, no vtable, and the panel stays constant-initialisable. */
    LcdDrawCellFn m_drawCell;

    /** Fold col mod 16 and row mod 2, store ch, then draw that one cell.
        Inline: every text primitive ends here, once per character. */
    void SetLcdChar(uint8_t col, uint8_t row, uint8_t ch)
    {
        col &= LCD_COLS - 1; /* mod 16 on a byte */
        row &= LCD_ROWS - 1; /* mod 2 on a byte */
        m_lcdText[(row << 4) | col] = ch;
        DrawLcdChar(col, row, ch);
    }
    /** Draw one cell through the host's drawing function, if any. */
    void DrawLcdChar(uint8_t col, uint8_t row, uint8_t ch)
    {
        if (m_drawCell != nullptr)
            m_drawCell(this, col, row, ch);
    }
    /** Set all 32 cells to ch without drawing (a host's initial fill). */
    void FillLcdText(uint8_t ch);
};

/** Store or show custom character code (0-7) of panel from 8 dot rows of 5
    bits: called by LcdDefineChar. Not part of the engine: every host and
    board defines it, so LcdPanel carries no glyph table of its own. */
void LcdPanelDefineChar(LcdPanel* panel, uint8_t code, const uint8_t rows[8]);

/** The panel that receives every write of the text primitives; null until a
    host sets it, and while it is null the primitives write nothing. */
extern LcdPanel* g_pLcdDlg;

#endif
