/* The keypad shield's five keys on one resistor ladder read by ADC0, polled
 * every 10 ms and debounced: a key counts once three polls agree. */
#ifndef SHIELD_TIMER_KEYPAD_H
#define SHIELD_TIMER_KEYPAD_H

#include <stdint.h>

enum { KEY_NONE, KEY_RIGHT, KEY_UP, KEY_DOWN, KEY_LEFT, KEY_SELECT };

void keypad_init(void);
/** One poll, every 10 ms: the key just pressed, a repeat of up or down
    held past 500 ms (every 100 ms), or KEY_NONE. */
uint8_t keypad_poll(void);

#endif
