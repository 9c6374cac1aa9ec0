/* ADC0 against AVcc: right 0 V, up 0.5 V, down 1.25 V, left 2 V, select
 * 3.1 V, none 5 V; the thresholds sit halfway between. */
#include "keypad.h"

#include <avr/io.h>

static uint8_t g_seen = KEY_NONE;   /* the last poll's key */
static uint8_t g_same;              /* polls in a row that saw it */
static uint8_t g_stable = KEY_NONE; /* the debounced key */
static uint8_t g_held;              /* polls since the debounced key went down */

void keypad_init(void)
{
    ADMUX = 1 << REFS0; /* AVcc, ADC0 */
    ADCSRA = (1 << ADEN) | (1 << ADPS2) | (1 << ADPS1) | (1 << ADPS0);
}

static uint8_t keypad_raw(void)
{
    ADCSRA |= 1 << ADSC;
    while (ADCSRA & (1 << ADSC))
        ;
    const uint16_t level = ADC;
    if (level < 50)
        return KEY_RIGHT;
    if (level < 180)
        return KEY_UP;
    if (level < 330)
        return KEY_DOWN;
    if (level < 520)
        return KEY_LEFT;
    if (level < 830)
        return KEY_SELECT;
    return KEY_NONE;
}

uint8_t keypad_poll(void)
{
    const uint8_t raw = keypad_raw();
    g_same = raw == g_seen ? (uint8_t)(g_same < 255 ? g_same + 1 : g_same) : 0;
    g_seen = raw;
    if (g_same < 2)
        return KEY_NONE; /* still bouncing */
    if (raw != g_stable) {
        g_stable = raw;
        g_held = 0;
        return raw;
    }
    if (++g_held == 250)
        g_held = 150; /* held on: the repeat keeps its 100 ms */
    if ((raw == KEY_UP || raw == KEY_DOWN) && g_held >= 50 && (g_held - 50) % 10 == 0)
        return raw;
    return KEY_NONE;
}
