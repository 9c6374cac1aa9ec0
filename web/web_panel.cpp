// The page's side of the firmware in WebAssembly: one panel whose cells are
// drawn by the page, and the calls the page makes (power-on, a key, a blink
// tick, a cell write for tests, where the 32 bytes live). Built freestanding
// for wasm32 with the device sources; the page's script supplies drawCell.
#include <stdint.h>

#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "port/power_on.h"

#define BRELLIX_EXPORT(name) __attribute__((export_name(name)))

/** Draws one cell in the page at once; imported from the page's script. */
__attribute__((import_module("brellix"), import_name("drawCell"))) void PageDrawCell(
    uint8_t col, uint8_t row, uint8_t ch);

namespace {

void DrawCell(LcdPanel* panel, uint8_t col, uint8_t row, uint8_t ch)
{
    (void)panel;
    PageDrawCell(col, row, ch);
}

LcdPanel g_webPanel = {{}, &DrawCell};

/* Custom characters, kept for the page; the classic look draws 0-7 as before. */
uint8_t g_webGlyphs[64];

} // namespace

void LcdPanelDefineChar(LcdPanel* /*panel*/, uint8_t code, const uint8_t rows[8])
{
    for (uint8_t r = 0; r < 8; ++r)
        g_webGlyphs[((code & 7) << 3) | r] = rows[r];
}

extern "C" {

/** Power-on, once per module instance, as every host does it: 32 spaces,
    this panel, then the firmware's MenuSetup. Nothing beyond MenuSetup is
    asked of the firmware, so any firmware gets a page. */
BRELLIX_EXPORT("powerOn") void WebPowerOn()
{
    DevicePowerOn(&g_webPanel);
}

/** One key press, KEY_OK to KEY_SWITCH. */
BRELLIX_EXPORT("key") void WebKey(uint8_t code)
{
    DeviceKey(code);
}

/** One blink tick with the current phase, which then flips. */
BRELLIX_EXPORT("tick") void WebTick()
{
    DeviceTick();
}

/** One cell written as the firmware writes it: folded, stored, drawn. */
BRELLIX_EXPORT("write") void WebWrite(uint8_t col, uint8_t row, uint8_t ch)
{
    g_webPanel.SetLcdChar(col, row, ch);
}

/** Where the panel's 32 bytes are, row-major, in the module's memory. */
BRELLIX_EXPORT("text") const uint8_t* WebText()
{
    return g_webPanel.m_lcdText;
}

} // extern "C"
