// Power-on of a firmware as every host does it, whatever the firmware: the
// engine at rest, a panel of spaces, then the firmware's MenuSetup. Shared by
// the window, the runner, the board images and the tests. Freestanding: no
// heap, no library calls.
#ifndef BRELLIX_POWER_ON_H
#define BRELLIX_POWER_ON_H

#include "lcd/lcd_panel.h"

/** No current node and the whole scratch pool free, 32 spaces on panel,
    g_pLcdDlg = panel, then MenuSetup(). The firmware's own globals are at
    their power-on values only in a process that has not run it before. */
void DevicePowerOn(LcdPanel* panel);

#endif
