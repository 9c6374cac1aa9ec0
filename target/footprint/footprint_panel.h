// The footprint image's panel, kept in a file of its own so the measurement
// can count it with the device side and leave out the board code around it.
#ifndef BRELLIX_TARGET_FOOTPRINT_PANEL_H
#define BRELLIX_TARGET_FOOTPRINT_PANEL_H

#include "lcd/lcd_panel.h"

extern LcdPanel g_footprintPanel;

#endif
