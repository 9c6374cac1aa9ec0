// The run's panels as the module look draws them.
#include "runner/run_glass.h"

#include <algorithm>

#include "chip/chip_device.h"
#include "module/lcd_look.h"
#include "scenario/step_checks.h"

uint32_t GlassWidth(uint8_t cols)
{
    return 2U * LCD_LOOK_MARGIN + (cols - 1U) * LCD_LOOK_CELL_STEP_X + LCD_LOOK_CELL_WIDTH;
}

uint32_t GlassHeight(uint8_t rows)
{
    return 2U * LCD_LOOK_MARGIN + (rows - 1U) * LCD_LOOK_CELL_STEP_Y + LCD_LOOK_CELL_HEIGHT;
}

void GlassOf(const PanelView& panel, const RunGlass& glass, LcdController& lcd)
{
    if (glass.chip)
        ChipGlass(panel, LcdRomOf(glass.look.rom), lcd);
    else
        PanelGlass(panel, LcdRomOf(glass.look.rom), lcd);
}

bool BlinkBlockShown(const PanelView& panel, const RunGlass& glass, uint64_t ns)
{
    if (!panel.cursorShown || !panel.blink)
        return false;
    LcdController lcd;
    GlassOf(panel, glass, lcd);
    return lcd.IsBlinkBlockPhase(ns);
}

void RenderGlass(const PanelView& panel, const RunGlass& glass, uint64_t ns, std::vector<uint32_t>& argb)
{
    LcdController lcd;
    GlassOf(panel, glass, lcd);
    const uint32_t width = GlassWidth(panel.cols);
    /* Never smaller than the image the renderer fills, whatever the
       panel's size: it draws the module's own. */
    argb.resize(std::max<size_t>(size_t{width} * GlassHeight(panel.rows), size_t{LCD_LOOK_WIDTH} * LCD_LOOK_HEIGHT));
    LcdLookRender(lcd, ns, glass.look.scheme, argb.data(), width);
}
