// The module panel: the engine's writes turned into driver calls.
#include "module_panel.h"

namespace {

// Puts a simulated LCD module behind the engine's panel interface. A cell write arrives through
// the panel's function pointer, passes through the driver into the model, and only then is the
// host told, so it can redraw from the new state. A glyph definition takes the same path but
// reports all cells. The driver keeps a pointer into the panel, which must therefore stay where it
// was initialised.
void Changed(ModulePanel* panel, uint8_t col, uint8_t row)
{
    if (panel->m_changed != nullptr)
        panel->m_changed(panel->m_changedCtx, col, row);
}

void DrawCell(LcdPanel* panel, uint8_t col, uint8_t row, uint8_t ch)
{
    ModulePanel* module = static_cast<ModulePanel*>(panel); /* only ModulePanelInit sets this function */
    LcdDriverPutChar(&module->m_driver, col, row, ch);
    Changed(module, col, row);
}

} // namespace

void ModulePanelInit(ModulePanel* panel, LcdRomTable rom, ModulePanelChangedFn changed, void* ctx)
{
    for (uint8_t i = 0; i < LCD_CELLS; ++i)
        panel->m_lcdText[i] = ' '; /* not FillLcdText: the model links no engine source */
    panel->m_drawCell = &DrawCell;
    panel->m_changed = changed;
    panel->m_changedCtx = ctx;
    // Must precede the driver's start, which sends its first nibbles over this bus.
    LcdModelBusInit(&panel->m_model, rom);
    LcdDriverStart(&panel->m_driver, &panel->m_model.bus);
    Changed(panel, MODULE_PANEL_ALL, MODULE_PANEL_ALL);
}

void ModulePanelDefineChar(ModulePanel* panel, uint8_t code, const uint8_t rows[8])
{
    LcdDriverDefineChar(&panel->m_driver, code, rows);
    Changed(panel, MODULE_PANEL_ALL, MODULE_PANEL_ALL);
}

void ModulePanelForwardGlyph(void* ctx, uint8_t code, const uint8_t rows[8])
{
    ModulePanelDefineChar(static_cast<ModulePanel*>(ctx), code, rows);
}
