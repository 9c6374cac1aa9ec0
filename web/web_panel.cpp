// The page's side of the firmware in WebAssembly: the panel the firmware
// writes to, either one whose cells the page draws (the classic look) or a
// module panel drawn dot by dot into a buffer the page shows (the module
// look), and the calls the page makes (the look, power-on, a key, a blink
// tick, a cell write for tests, where the 32 bytes and the pixels live).
// Built freestanding for wasm32 with the device and module sources; the
// page's script supplies drawCell.
#include <stdint.h>

#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "module/lcd_look.h"
#include "module/module_panel.h"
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

ModulePanel g_modulePanel;
LcdLook g_look = LCD_LOOK_CLASSIC;
LcdScheme g_scheme = LCD_SCHEME_YELLOW_GREEN;
bool g_lookChanged = false;
/* The module look's panel image, RGBA bytes as the page's ImageData wants. */
uint32_t g_lookPixels[LCD_LOOK_WIDTH * LCD_LOOK_HEIGHT];

void LookChanged(void* /*ctx*/, uint8_t /*col*/, uint8_t /*row*/)
{
    g_lookChanged = true;
}

LcdPanel* ActivePanel()
{
    return g_look == LCD_LOOK_MODULE ? &g_modulePanel : &g_webPanel;
}

} // namespace

void LcdPanelDefineChar(LcdPanel* /*panel*/, uint8_t code, const uint8_t rows[8])
{
    if (g_look == LCD_LOOK_MODULE)
        ModulePanelDefineChar(&g_modulePanel, code, rows);
    /* the classic look draws codes 0-7 as before: nothing to keep */
}

extern "C" {

/** The look, ROM and colours (LcdLook, LcdRomChoice, LcdScheme), before
    powerOn. */
BRELLIX_EXPORT("setLook") void WebSetLook(uint8_t look, uint8_t rom, uint8_t scheme)
{
    g_look = look == LCD_LOOK_MODULE ? LCD_LOOK_MODULE : LCD_LOOK_CLASSIC;
    g_scheme = scheme == LCD_SCHEME_BLUE ? LCD_SCHEME_BLUE : LCD_SCHEME_YELLOW_GREEN;
    if (g_look == LCD_LOOK_MODULE)
        ModulePanelInit(
            &g_modulePanel, LcdRomOf(rom == LCD_ROM_A02 ? LCD_ROM_A02 : LCD_ROM_A00), &LookChanged, nullptr);
}

/** Draws the module look's panel image if anything changed since the last
    call and says whether it did. The pixels are RGBA bytes, LCD_LOOK_WIDTH x
    LCD_LOOK_HEIGHT, at lookPixels(). */
BRELLIX_EXPORT("lookRender") bool WebLookRender()
{
    if (!g_lookChanged)
        return false;
    g_lookChanged = false;
    LcdLookRender(g_modulePanel.Controller(), g_modulePanel.NowNs(), g_scheme, g_lookPixels, LCD_LOOK_WIDTH);
    /* 0xAARRGGBB in memory (little-endian) is B, G, R, A: swap red and blue */
    for (uint32_t& p : g_lookPixels)
        p = (p & 0xFF00FF00u) | ((p >> 16) & 0xFFu) | ((p & 0xFFu) << 16);
    return true;
}

/** Where the module look's pixels are in the module's memory. */
BRELLIX_EXPORT("lookPixels") const uint32_t* WebLookPixels()
{
    return g_lookPixels;
}

/** Power-on, once per module instance, as every host does it: 32 spaces,
    this panel, then the firmware's MenuSetup. Nothing beyond MenuSetup is
    asked of the firmware, so any firmware gets a page. */
BRELLIX_EXPORT("powerOn") void WebPowerOn()
{
    DevicePowerOn(ActivePanel());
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
    ActivePanel()->SetLcdChar(col, row, ch);
}

/** Where the panel's 32 bytes are, row-major, in the module's memory. */
BRELLIX_EXPORT("text") const uint8_t* WebText()
{
    return ActivePanel()->m_lcdText;
}

} // extern "C"
