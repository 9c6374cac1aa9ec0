// Power-on of a firmware as every host does it, whatever the firmware: the
// engine at rest, a panel of spaces, then the firmware's MenuSetup; and the
// two events every host then sends, a key and a blink tick. Shared by the
// window, the runner, the board images, the page and the tests. Freestanding:
// no heap, no library calls.
#ifndef BRELLIX_POWER_ON_H
#define BRELLIX_POWER_ON_H

#include <stdint.h>

#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"

/** The phase the next blink tick sends: 0 (off) after power-on, then 1, 0, ... */
extern uint8_t g_blinkPhase;

/** No current node and the whole scratch pool free, 32 spaces on panel,
    g_pLcdDlg = panel, g_blinkPhase = 0, then MenuSetup(). The firmware's own
    globals are at their power-on values only in a process that has not run
    it before. */
void DevicePowerOn(LcdPanel* panel);

/* Inline: replay loops and benchmarks should measure the firmware, not a call. */

/** One key press: MENU_EVENT_KEY with the code. */
static inline void DeviceKey(uint8_t code)
{
    MenuDispatch(MENU_EVENT_KEY, &code); /* the engine gets the address of a byte of its own */
}

/** One blink tick: MENU_EVENT_BLINK with g_blinkPhase, which then flips.
    Returns the phase sent. */
static inline uint8_t DeviceTick()
{
    const uint8_t sent = g_blinkPhase;
    uint8_t data = sent; /* the firmware's to read, not to change the clock by */
    MenuDispatch(MENU_EVENT_BLINK, &data);
    g_blinkPhase = sent == 0 ? 1 : 0;
    return sent;
}

#endif
