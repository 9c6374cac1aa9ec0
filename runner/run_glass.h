// A panel drawn as the run's device showed it: the controller whose glass
// holds the panel, its blink phases counted where the device counts them
// (an engine firmware's module from time 0, a chip's module from its power-on
// before the chip starts), the size of the module look's image for the
// panel's cells, and the image itself. The report and the film draw every
// step and every change from a PanelView through these.
#ifndef BRELLIX_RUNNER_RUN_GLASS_H
#define BRELLIX_RUNNER_RUN_GLASS_H

#include <cstdint>
#include <vector>

#include "module/lcd_controller.h"
#include "module/lcd_glass.h"
#include "scenario/device.h"
#include "scenario/engine_device.h"

/** How a run shows its panels: the look's ROM and colours, and whether the
    device is a chip (whose module's blink has a phase of its own). */
struct RunGlass {
    DeviceLook look;
    bool chip = false;
};

/** Where the module's blink phases are counted from. */
uint64_t BlinkPowerOnNs(const PanelView& panel, const RunGlass& glass);

/** The module look's image size for a glass of cols x rows cells. */
uint32_t GlassWidth(uint8_t cols);
uint32_t GlassHeight(uint8_t rows);

/** Controllers showing panel as the run's device does, and their glass. */
void GlassOf(const PanelView& panel, const RunGlass& glass, LcdController (&lcd)[2], LcdGlass& shown);

/** Whether the cursor's blink block is lit at device time ns. */
bool BlinkBlockShown(const PanelView& panel, const RunGlass& glass, uint64_t ns);

/** Where the module's blink phases are counted from. */
uint64_t BlinkPowerOnNs(const PanelView& panel, const RunGlass& glass);

/** The module look's image of panel at device time ns (ARGB, rows of
    GlassWidth(panel.cols) pixels), a classic panel's cells drawn in the
    module look too. */
void RenderGlass(const PanelView& panel, const RunGlass& glass, uint64_t ns, std::vector<uint32_t>& argb);

#endif
