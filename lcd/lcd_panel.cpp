// Character panel storage and cell folding.
#include "lcd_panel.h"

LcdPanel* g_pLcdDlg = nullptr;

void LcdPanel::SetLcdChar(uint8_t col, uint8_t row, uint8_t ch)
{
    col &= LCD_COLS - 1; /* mod 16 on a byte */
    row &= LCD_ROWS - 1; /* mod 2 on a byte */
    m_lcdText[(row << 4) | col] = ch;
    DrawLcdChar(col, row, ch);
}

void LcdPanel::FillLcdText(uint8_t ch)
{
    for (uint8_t i = 0; i < LCD_CELLS; ++i)
        m_lcdText[i] = ch;
}
