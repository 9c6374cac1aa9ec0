/* A code lock: a 4x4 membrane keypad, rows on D9 D8 D7 D6 and columns on
 * D5 D4 D3 D2, a 16x2 on an I2C backpack. Row 0 says "Enter PIN:", row 1
 * a star for each digit typed; '#' checks the code: "1234" shows
 * "Unlocked" and lights D13, another "Wrong PIN"; '*' starts over. The
 * keypad is scanned one column driven low at a time, the rows read
 * against their pull-ups; with -DPULSED as the common keypad library does
 * it: the column made an output (still high), written low, read, written
 * high and made an input again, so it idles pulled up. */
#include <avr/io.h>

#include "lcd_i2c.h"

static const char LEGENDS[4][5] = {"123A", "456B", "789C", "*0#D"};
static const char CODE[] = "1234";

/* Row r's level: D9 PB1, D8 PB0, D7 PD7, D6 PD6. */
static uint8_t RowLow(uint8_t r)
{
    switch (r) {
    case 0: return !(PINB & (1 << PB1));
    case 1: return !(PINB & (1 << PB0));
    case 2: return !(PIND & (1 << PD7));
    default: return !(PIND & (1 << PD6));
    }
}

/* The legend held, or 0: column c is D5-c, PD5 down to PD2. */
static char Scan(void)
{
    char held = 0;
    for (uint8_t c = 0; c < 4; ++c) {
        const uint8_t line = (uint8_t)(1 << (PD5 - c));
#ifdef PULSED
        DDRD |= line;
        PORTD &= (uint8_t)~line;
#else
        DDRD |= line; /* driven low: PORTD's bit stays 0 */
#endif
        _delay_us(10);
        for (uint8_t r = 0; r < 4; ++r)
            if (RowLow(r))
                held = LEGENDS[r][c];
#ifdef PULSED
        PORTD |= line;
#endif
        DDRD &= (uint8_t)~line;
    }
    return held;
}

int main(void)
{
    DDRD &= (uint8_t) ~0xFC;
    PORTD = (uint8_t)((PORTD & 0x03) | 0xC0); /* pull-ups on the rows, columns floating */
    DDRB = (uint8_t)((DDRB & ~0x03) | (1 << PB5));
    PORTB |= (1 << PB1) | (1 << PB0);
    LcdInit();
    LcdLine(0, 0, "Enter PIN:");
    LcdLine(1, 0, "");

    char typed[8];
    uint8_t count = 0;
    char last = 0;
    for (;;) {
        const char key = Scan();
        if (key && key != last) {
            if (key == '#') {
                typed[count] = '\0';
                uint8_t same = count == sizeof CODE - 1;
                for (uint8_t i = 0; same && i < count; ++i)
                    same = typed[i] == CODE[i];
                LcdLine(0, 0, same ? "Unlocked" : "Wrong PIN");
                if (same)
                    PORTB |= 1 << PB5;
                count = 0;
                LcdLine(1, 0, "");
            } else if (key == '*') {
                count = 0;
                LcdLine(0, 0, "Enter PIN:");
                LcdLine(1, 0, "");
            } else if (count < sizeof typed - 1) {
                if (count == 0) {
                    LcdLine(0, 0, "Enter PIN:");
                    PORTB &= (uint8_t) ~(1 << PB5);
                }
                typed[count++] = key;
                char stars[8] = "";
                for (uint8_t i = 0; i < count; ++i)
                    stars[i] = '*';
                LcdLine(1, 0, stars);
            }
        }
        last = key;
        _delay_ms(5);
    }
}
