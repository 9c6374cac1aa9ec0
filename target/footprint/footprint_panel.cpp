// The panel the device side draws into: its 32 characters of text belong to
// the footprint as much as the menu's own data do.
#include "target/footprint/footprint_panel.h"

LcdPanel g_footprintPanel;
