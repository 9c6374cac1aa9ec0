// What the runner and the window say about a module panel beyond its 32
// bytes: the custom glyphs among the cells, where the cursor stands, and the
// one warning for an access the controller dropped as busy.
#ifndef BRELLIX_SCENARIO_MODULE_NOTES_H
#define BRELLIX_SCENARIO_MODULE_NOTES_H

#include <cstdint>
#include <string>

#include "module/lcd_controller.h"

/** Lines for a trace or a failure report under the framed panel: "custom
    glyphs: r0c00=glyph 0 ..." for every cell holding a code 0-15 (glyph
    code & 7), and "cursor at row R, col C" (blinking added) while the
    cursor is on and in the window. Empty when neither applies. */
std::string ModulePanelNotes(const LcdController& lcd, const uint8_t* cells);

/** "instruction 0x01 at t=1.520000ms arrived while busy" (or "data write
    0x41", "data read") for the first access drops names. */
std::string BusyDropText(const LcdBusyDrops& drops);

#endif
