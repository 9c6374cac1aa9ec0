// Event replay with a frame after each event.
#include "port/event_replay.h"

#include "lcd/lcd_flash.h"
#include "port/power_on.h"

namespace {

/* "word N\n" with N in decimal; subtraction, not division, as a Cortex-M0+
   has no divider. */
void WriteLine(PanelWriteFn write, const char* word, uint8_t value)
{
    char line[12];
    uint8_t n = 0;
    while (*word != '\0')
        line[n++] = *word++;
    line[n++] = ' ';
    uint8_t hundreds = 0;
    uint8_t tens = 0;
    for (; value >= 100; ++hundreds)
        value = static_cast<uint8_t>(value - 100);
    for (; value >= 10; ++tens)
        value = static_cast<uint8_t>(value - 10);
    if (hundreds != 0)
        line[n++] = static_cast<char>('0' + hundreds);
    if (hundreds != 0 || tens != 0)
        line[n++] = static_cast<char>('0' + tens);
    line[n++] = static_cast<char>('0' + value);
    line[n++] = '\n';
    write(line, n);
}

} // namespace

void ReplayEvents(LcdPanel* panel, const uint8_t* events, uint32_t count, PanelWriteFn write)
{
    DevicePowerOn(panel);
    write("start\n", 6);
    PanelFramePrint(panel->m_lcdText, write);

    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t event = LcdFlashByte(&events[i]);
        if (event == REPLAY_TICK)
            WriteLine(write, "tick", g_blinkPhase); /* the phase DeviceTick sends */
        else
            WriteLine(write, "key", event);
        ReplayEvent(event);
        PanelFramePrint(panel->m_lcdText, write);
    }
    write("end\n", 4);
}
