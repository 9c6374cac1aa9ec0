// The desktop hosts' LcdPanelDefineChar: one table, one forward.
#include "port/panel_glyphs.h"

#include "lcd/lcd_panel.h"

uint8_t g_panelGlyphs[PANEL_GLYPH_BYTES];
PanelGlyphForward g_panelGlyphForward = {nullptr, nullptr};

void LcdPanelDefineChar(LcdPanel* /*panel*/, uint8_t code, const uint8_t rows[8])
{
    code &= 7; /* as the engine folds it; a direct caller may not */
    for (uint8_t r = 0; r < 8; ++r)
        g_panelGlyphs[(code << 3) | r] = rows[r];
    if (g_panelGlyphForward.fn != nullptr)
        g_panelGlyphForward.fn(g_panelGlyphForward.ctx, code, rows);
}
