/* A rotary encoder counter as a user writes it: a KY-040 with CLK on D2,
 * DT on D3 and its push on D4, a 16x2 on an I2C backpack. The quadrature
 * is decoded in the pin-change interrupt, STEPS transitions a detent (4
 * unless said), so a slow display never loses a step. Row 0 "Count: N",
 * the push resets it to 0; the LED on D13 is lit while the count is above
 * 0. */
#include <avr/interrupt.h>
#include <avr/io.h>

#include "lcd_i2c.h"

#ifndef STEPS
#define STEPS 4
#endif

static volatile int16_t s_count;
static int8_t s_travel; /* transitions since the last detent */
static uint8_t s_phase;

/* CLK in bit 1, DT in bit 0. */
static uint8_t Phase(void)
{
    return (uint8_t)((((PIND >> PD2) & 1) << 1) | ((PIND >> PD3) & 1));
}

ISR(PCINT2_vect)
{
    /* +1 for each clockwise transition (CLK changes before DT), -1 back. */
    static const int8_t STEP[16] = {0, -1, 1, 0, 1, 0, 0, -1, -1, 0, 0, 1, 0, 1, -1, 0};
    const uint8_t ab = Phase();
    s_travel = (int8_t)(s_travel + STEP[(s_phase << 2) | ab]);
    s_phase = ab;
    if (s_travel >= STEPS) {
        ++s_count;
        s_travel = 0;
    } else if (s_travel <= -STEPS) {
        --s_count;
        s_travel = 0;
    }
}

int main(void)
{
    DDRD &= (uint8_t) ~((1 << PD2) | (1 << PD3) | (1 << PD4));
    PORTD |= (1 << PD2) | (1 << PD3) | (1 << PD4);
    DDRB |= 1 << PB5;
    LcdInit();
    s_phase = Phase();
    PCMSK2 = (1 << PCINT18) | (1 << PCINT19);
    PCICR = 1 << PCIE2;
    sei();

    int16_t shown = -32768;
    uint8_t pushed = 0;
    for (;;) {
        const uint8_t down = !(PIND & (1 << PD4));
        if (down && !pushed) {
            cli();
            s_count = 0;
            s_travel = 0;
            sei();
        }
        pushed = down;
        cli();
        const int16_t count = s_count;
        sei();
        if (count != shown) {
            char text[16] = "Count: ";
            LcdNumber(count, text + 7);
            LcdLine(0, 0, text);
            shown = count;
        }
        if (count > 0)
            PORTB |= 1 << PB5;
        else
            PORTB &= (uint8_t) ~(1 << PB5);
    }
}
