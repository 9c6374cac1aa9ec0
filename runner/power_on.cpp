// Power-on: what a device does between reset and its first key.
#include "power_on.h"

#include "menu/menu_node.h"

void DevicePowerOn(LcdPanel* panel)
{
    MenuEngineReset(); /* a no-op in a fresh process; hosts that start twice need it */
    panel->FillLcdText(' ');
    g_pLcdDlg = panel;
    MenuSetup();
}
