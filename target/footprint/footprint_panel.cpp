// The panel the device side draws into: its 32 characters of text belong to
// the footprint as much as the menu's own data do.
#include "target/footprint/footprint_panel.h"

LcdPanel g_footprintPanel;

/* Counted here once a firmware defines characters; --gc-sections drops it
   from one that does not. */
void LcdPanelDefineChar(LcdPanel* /*panel*/, uint8_t /*code*/, const uint8_t* /*rows*/)
{ }
