// The custom characters of the desktop hosts (window, runner, their tests):
// the one LcdPanelDefineChar they share keeps what LcdDefineChar last defined
// in a 64-byte table and hands it on to the module panel a host shows, if
// any. The classic look draws codes 0-7 as it always has. Freestanding.
#ifndef BRELLIX_PORT_PANEL_GLYPHS_H
#define BRELLIX_PORT_PANEL_GLYPHS_H

#include <stdint.h>

enum : uint8_t { PANEL_GLYPH_BYTES = 64 }; /* 8 codes of 8 dot rows */

/** Codes 0-7 as last defined, 8 rows each (code * 8 + row); zeros before. */
extern uint8_t g_panelGlyphs[PANEL_GLYPH_BYTES];

/** Where a definition goes after the table: set by a host that shows a
    module panel (ctx that panel), null otherwise. */
struct PanelGlyphForward {
    void (*fn)(void* ctx, uint8_t code, const uint8_t rows[8]);
    void* ctx;
};
extern PanelGlyphForward g_panelGlyphForward;

#endif
