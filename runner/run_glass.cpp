// The run's panels as the module look draws them.
#include "runner/run_glass.h"

#include "chip/chip_device.h"
#include "module/lcd_look.h"
#include "scenario/step_checks.h"

uint32_t GlassWidth(uint8_t cols)
{
    return LcdLookWidthOf({cols, 1, false});
}

uint32_t GlassHeight(uint8_t rows)
{
    return LcdLookHeightOf({1, rows, false});
}

void GlassOf(const PanelView& panel, const RunGlass& glass, LcdController (&lcd)[2], LcdGlass& shown)
{
    if (glass.chip)
        ChipGlass(panel, LcdRomOf(glass.look.rom), lcd, shown);
    else
        PanelGlass(panel, LcdRomOf(glass.look.rom), lcd, shown);
}

bool BlinkBlockShown(const PanelView& panel, const RunGlass& glass, uint64_t ns)
{
    if (!panel.cursorShown || !panel.blink)
        return false;
    LcdController lcd[2];
    LcdGlass shown{};
    GlassOf(panel, glass, lcd, shown);
    return lcd[0].IsBlinkBlockPhase(ns);
}

uint64_t BlinkPowerOnNs(const PanelView& panel, const RunGlass& glass)
{
    LcdController lcd[2];
    LcdGlass shown{};
    GlassOf(panel, glass, lcd, shown);
    return lcd[0].m_powerOnNs;
}

void RenderGlass(const PanelView& panel, const RunGlass& glass, uint64_t ns, std::vector<uint32_t>& argb)
{
    LcdController lcd[2];
    LcdGlass shown{};
    GlassOf(panel, glass, lcd, shown);
    const uint32_t width = GlassWidth(panel.cols);
    argb.resize(size_t{width} * GlassHeight(panel.rows));
    LcdLookRenderGlass(shown, ns, glass.look.scheme, argb.data(), width);
}
