/* Two buttons as a user wires them: start on D7 to ground (the chip's
 * pull-up), stop on D8 to VCC (a pull-down on the board, no pull-up). Row
 * 0 counts the presses of each, "start:N stop:M", row 1 the times both
 * were held at once, "both:K". */
#include <avr/io.h>

#include "lcd_i2c.h"

static void Show(uint8_t row, const char* label, uint8_t first, const char* second, uint8_t more)
{
    char text[17];
    uint8_t at = 0;
    for (const char* c = label; *c; ++c)
        text[at++] = *c;
    text[at++] = (char)('0' + first % 10);
    for (const char* c = second; *c; ++c)
        text[at++] = *c;
    if (*second)
        text[at++] = (char)('0' + more % 10);
    text[at] = '\0';
    LcdLine(row, 0, text);
}

int main(void)
{
    DDRD &= (uint8_t) ~(1 << PD7);
    PORTD |= 1 << PD7;
    DDRB &= (uint8_t) ~(1 << PB0);
    PORTB &= (uint8_t) ~(1 << PB0);
    LcdInit();
    uint8_t starts = 0, stops = 0, both = 0;
    uint8_t was = 0;
    Show(0, "start:", 0, " stop:", 0);
    Show(1, "both:", 0, "", 0);
    for (;;) {
        const uint8_t start = !(PIND & (1 << PD7));
        const uint8_t stop = (PINB & (1 << PB0)) != 0;
        const uint8_t now = (uint8_t)(start | stop << 1);
        if (now != was) {
            starts = (uint8_t)(starts + (start && !(was & 1)));
            stops = (uint8_t)(stops + (stop && !(was & 2)));
            both = (uint8_t)(both + (now == 3));
            was = now;
            Show(0, "start:", starts, " stop:", stops);
            Show(1, "both:", both, "", 0);
        }
        _delay_ms(2);
    }
}
