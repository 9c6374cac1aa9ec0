// Custom characters: LcdDefineChar, apart from the other text primitives so
// that a firmware that never defines a character links none of this.
#include "lcd_panel.h"
#include "lcd_text.h"

void LcdDefineChar(uint8_t code, const uint8_t rows[8])
{
    if (g_pLcdDlg == nullptr)
        return;
    uint8_t glyph[8];
    for (uint8_t r = 0; r < 8; ++r)
        glyph[r] = rows[r] & 0x1F; /* five dots a row; the host sees no stray bits */
    LcdPanelDefineChar(g_pLcdDlg, code & 7, glyph);
}

#if defined(__AVR__)
void LcdDefineChar(uint8_t code, const LcdFlashGlyph* glyph)
{
    const uint8_t* byte = reinterpret_cast<const uint8_t*>(glyph);
    uint8_t rows[8];
    for (uint8_t r = 0; r < 8; ++r)
        rows[r] = LcdFlashByte(byte + r);
    LcdDefineChar(code, rows);
}
#endif
