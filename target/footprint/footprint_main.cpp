// The least a board adds to the device side: set-up, and a loop that hands
// each key press and blink tick to the menu. This image is only measured,
// never run: on a real board the keypad and 300 ms timer interrupts would
// fill in the two input bytes, and the panel's m_drawCell would point at the
// LCD driver.
#include "menu/menu_node.h"
#include "target/footprint/footprint_panel.h"
#if !defined(__AVR__)
#include "target/cortex-m/startup.h"
#endif

namespace {

volatile uint8_t s_pendingKey;  /* a MenuKey code, 0 for none */
volatile uint8_t s_pendingTick; /* non-zero when a blink tick is due */

} // namespace

#if defined(__AVR__)
int main() /* avr-libc's start-up calls it with RAM ready */
#else
void BoardMain()
#endif
{
    g_footprintPanel.FillLcdText(' ');
    g_pLcdDlg = &g_footprintPanel;
    MenuSetup();

    uint8_t phase = 0;
    for (;;) {
#if defined(__AVR__)
        __asm__ volatile("sleep"); /* until an interrupt */
#else
        __asm__ volatile("wfi"); /* sleep until an interrupt */
#endif
        const uint8_t key = s_pendingKey;
        if (key != 0) {
            s_pendingKey = 0;
            MenuDispatch(MENU_EVENT_KEY, &key);
        }
        if (s_pendingTick != 0) {
            s_pendingTick = 0;
            MenuDispatch(MENU_EVENT_BLINK, &phase);
            phase = phase == 0 ? 1 : 0;
        }
    }
}
