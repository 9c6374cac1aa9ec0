/* A kitchen timer for an Uno-class board with a 16x2 keypad shield, in
 * plain avr-libc: up and down set the minutes (1-99, held they repeat),
 * select starts the countdown, left stops it. Row 0 shows an hourglass of
 * its own (CGRAM glyph 0) and the time; while counting, row 1 is a bar of
 * another glyph that shrinks with the time left. A 1 ms timer interrupt
 * keeps time; the chip sleeps between interrupts. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <stdint.h>

#include "keypad.h"
#include "lcd.h"

/* Glyphs 0 and 1, written as codes 8 and 9 so they can sit in a C string. */
#define HOURGLASS "\x08"
#define BAR '\x09'
static const uint8_t HOURGLASS_ROWS[8] = {0x1F, 0x11, 0x0A, 0x04, 0x0A, 0x15, 0x1F, 0x00};
static const uint8_t BAR_ROWS[8] = {0x00, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x1F, 0x00};

enum { SETTING, COUNTING, DONE };

static volatile uint16_t g_ms; /* counts up every millisecond */

ISR(TIMER0_COMPA_vect)
{
    ++g_ms;
}

static void clock_init(void)
{
    TCCR0A = 1 << WGM01;                /* CTC */
    TCCR0B = (1 << CS01) | (1 << CS00); /* F_CPU / 64 */
    OCR0A = (uint8_t)(F_CPU / 64 / 1000 - 1);
    TIMSK0 = 1 << OCIE0A;
}

static void show(uint8_t state, uint8_t minutes, uint16_t left)
{
    static const char* const WORDS[] = {"Set", "Run", "End"};
    char row[17];
    const uint16_t seconds = state == SETTING ? (uint16_t)minutes * 60 : left;
    const uint8_t mm = (uint8_t)(seconds / 60);
    const uint8_t ss = (uint8_t)(seconds % 60);
    lcd_print(0, 0, HOURGLASS " ");
    lcd_print(2, 0, WORDS[state]);
    row[0] = (char)('0' + mm / 10);
    row[1] = (char)('0' + mm % 10);
    row[2] = ':';
    row[3] = (char)('0' + ss / 10);
    row[4] = (char)('0' + ss % 10);
    row[5] = '\0';
    lcd_print(5, 0, "      ");
    lcd_print(11, 0, row);
    if (state == COUNTING) {
        const uint8_t cells = (uint8_t)((uint32_t)left * 16 / ((uint16_t)minutes * 60));
        for (uint8_t i = 0; i < 16; ++i)
            row[i] = i < cells ? BAR : ' ';
        row[16] = '\0';
        lcd_print(0, 1, row);
    } else {
        lcd_print(0, 1, state == SETTING ? "up/dn  select=go" : "any key         ");
    }
}

int main(void)
{
    lcd_init();
    lcd_define_glyph(0, HOURGLASS_ROWS);
    lcd_define_glyph(1, BAR_ROWS);
    keypad_init();
    clock_init();
    sei();
    uint8_t state = SETTING;
    uint8_t minutes = 5;
    uint16_t left = 0;
    uint16_t poll_at = 0;
    uint16_t second_at = 0;
    show(state, minutes, left);
    for (;;) {
        cli();
        const uint16_t now = g_ms;
        sei();
        if ((int16_t)(now - poll_at) < 0) {
            sleep_mode(); /* idle until the next millisecond */
            continue;
        }
        poll_at = (uint16_t)(now + 10);
        uint8_t changed = 0;
        const uint8_t key = keypad_poll();
        if (state == SETTING && key == KEY_UP && minutes < 99) {
            ++minutes;
            changed = 1;
        } else if (state == SETTING && key == KEY_DOWN && minutes > 1) {
            --minutes;
            changed = 1;
        } else if (state == SETTING && key == KEY_SELECT) {
            state = COUNTING;
            left = (uint16_t)minutes * 60;
            second_at = (uint16_t)(now + 1000);
            changed = 1;
        } else if ((state == COUNTING && key == KEY_LEFT) || (state == DONE && key != KEY_NONE)) {
            state = SETTING;
            changed = 1;
        }
        if (state == COUNTING && (int16_t)(now - second_at) >= 0) {
            second_at = (uint16_t)(second_at + 1000);
            if (--left == 0)
                state = DONE;
            changed = 1;
        }
        if (changed)
            show(state, minutes, left);
    }
}
