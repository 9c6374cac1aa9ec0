// Replays a compact list of key presses and blink ticks against the
// firmware and prints the panel after each event. The same code
// runs in brellix-run and on a board, so the two outputs can be compared
// byte for byte. Freestanding: no heap, no library calls.
#ifndef BRELLIX_EVENT_REPLAY_H
#define BRELLIX_EVENT_REPLAY_H

#include <stdint.h>

#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "port/panel_frame.h"
#include "port/power_on.h"

/** One byte per event: REPLAY_TICK is a blink tick (the phase runs 0, 1, 0,
    ... from the first tick), any other byte is a key code. */
enum : uint8_t { REPLAY_TICK = 0x80 };

/** Dispatch one event: DeviceTick for REPLAY_TICK, else DeviceKey. */
inline void ReplayEvent(uint8_t event)
{
    if (event == REPLAY_TICK)
        DeviceTick();
    else
        DeviceKey(event);
}

/** Start the device afresh on panel (DevicePowerOn), print
    "start" and the frame, then for each event dispatch it and print
    "key N" or "tick P" and the frame. Ends with "end\n". The events are
    read with LcdFlashByte: on AVR they are an LCD_FLASH table. */
void ReplayEvents(LcdPanel* panel, const uint8_t* events, uint32_t count, PanelWriteFn write);

#endif
