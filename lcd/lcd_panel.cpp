// Character panel storage and cell folding.
#include "lcd_panel.h"

LcdPanel* g_pLcdDlg = nullptr;

void LcdPanel::FillLcdText(uint8_t ch)
{
    for (uint8_t i = 0; i < LCD_CELLS; ++i)
        m_lcdText[i] = ch;
}
