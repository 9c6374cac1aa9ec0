// ModulePanel: an LcdPanel whose every cell write and glyph definition goes
// through the 4-bit driver into a controller model of its own, on its own
// model clock, so a host shows the module exactly as a firmware would drive
// it. Includes only <stdint.h>, lcd/lcd_panel.h and the module's headers.
#ifndef BRELLIX_MODULE_MODULE_PANEL_H
#define BRELLIX_MODULE_MODULE_PANEL_H

#include <stdint.h>

#include "lcd/lcd_panel.h"
#include "lcd_controller.h"
#include "lcd_driver.h"
#include "lcd_model_bus.h"

/** The col and row a change callback gets when every cell may have changed. */
enum : uint8_t { MODULE_PANEL_ALL = 0xFF };

/** Called after each change: one cell, or col = row = MODULE_PANEL_ALL. */
typedef void (*ModulePanelChangedFn)(void* ctx, uint8_t col, uint8_t row);

struct ModulePanel : LcdPanel {
    LcdModelBus m_model;
    LcdDriver m_driver;
    ModulePanelChangedFn m_changed; /* null: no host to tell */
    void* m_changedCtx;

    /** The controller, for drawing (LcdLookRender) and its LcdBusyDrops. */
    const LcdController& Controller() const { return m_model.controller; }
    /** The model clock, nanoseconds since this panel's power-on. */
    uint64_t NowNs() const { return m_model.nowNs; }
};

/** Power the module on with rom (g_lcdRomA00 or g_lcdRomA02) and start it
    through the driver: display on, cursor and blink off, all spaces; text
    of 32 spaces; m_drawCell set. changed (may be null) hears of every later
    change, with ctx; the start itself is reported as one "all". */
void ModulePanelInit(ModulePanel* panel, LcdRomTable rom, ModulePanelChangedFn changed, void* ctx);
/** Custom character code & 7 into the module's CGRAM; every cell showing it
    changes, reported as "all". For a host's LcdPanelDefineChar. */
void ModulePanelDefineChar(ModulePanel* panel, uint8_t code, const uint8_t rows[8]);
/** The same, with the signature of a glyph forward (ctx a ModulePanel*). */
void ModulePanelForwardGlyph(void* ctx, uint8_t code, const uint8_t rows[8]);

#endif
