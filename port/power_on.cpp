// Power-on: what a device does between reset and its first key.
#include "port/power_on.h"

#include "menu/menu_node.h"

uint8_t g_blinkPhase = 0;

void DevicePowerOn(LcdPanel* panel)
{
    g_blinkPhase = 0;
    MenuEngineReset(); /* a no-op in a fresh process; hosts that start twice need it */
    panel->FillLcdText(' ');
    g_pLcdDlg = panel;
    MenuSetup();
}
