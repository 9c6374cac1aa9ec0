/* Fills every cell of a module of COLS x ROWS as a plain avr-libc firmware
 * for that module would, its own 4-bit driver on the pins a common
 * character-LCD sketch uses (RS PB4, E PB3, D4-D7 PD5, PD4, PD3, PD2): cell
 * (c, r) shows the letter A, B, C or D of its row at c = 0 and the digit
 * c % 10 after it. Each row goes to the DDRAM address its module keeps it
 * at: 0x00 and 0x40 for two lines, then COLS on from each for rows 2 and 3;
 * with -DSPLIT (a 16x1 of two halves) cells 8-15 at 0x40; with -DE2 (a
 * 40x4) rows 2 and 3 on a second controller enabled by PB2. A one-row
 * module is set to one line. Then, with -DDARK, the backlight (PB1) goes
 * off; with -DSHORT_E every E pulse is as short as two instructions make
 * it, too short for the module. With -DMEGA (and -mmcu=atmega2560) the
 * module is on a Mega's pins 22 (RS), 24 (E), 26, 28, 30 and 32 (D4-D7):
 * PA0, PA2, PA4, PA6, PC7, PC5; with -DMMCU as well the ELF names its chip
 * and clock (F_CPU) in a .mmcu section (with -DMMCU_ATMEGA8 naming a chip
 * of another pinout); with -DFAR its Cell is in a section .far
 * that the link puts past the first 64K words of flash. */
#include <avr/io.h>
#include <stdint.h>
#include <util/delay.h>

#ifndef COLS
#define COLS 16
#endif
#ifndef ROWS
#define ROWS 2
#endif

#ifdef MMCU
#include "avr/avr_mcu_section.h"
#ifdef MMCU_ATMEGA8
AVR_MCU(F_CPU, "atmega8"); /* a chip the runner has not */
#else
AVR_MCU(F_CPU, "atmega2560");
#endif
#endif

#ifdef MEGA
#define E_PORT PORTA
#define E1_BIT (1 << PA2)
#define E2_BIT 0
#define RS_PORT PORTA
#define RS_BIT (1 << PA0)
#else
#define E_PORT PORTB
#define E1_BIT (1 << PB3)
#define E2_BIT (1 << PB2)
#define RS_PORT PORTB
#define RS_BIT (1 << PB4)
#endif

static void Pulse(uint8_t enable)
{
#ifdef SHORT_E
    (void)enable;
    E_PORT |= E1_BIT; /* sbi, cbi: two cycles apart */
    E_PORT &= (uint8_t)~E1_BIT;
#else
    E_PORT |= enable;
    _delay_us(1);
    E_PORT &= (uint8_t)~enable;
#endif
}

static void Nibble(uint8_t nibble, uint8_t rs, uint8_t enable)
{
    if (rs)
        RS_PORT |= RS_BIT;
    else
        RS_PORT &= (uint8_t)~RS_BIT;
#ifdef MEGA
    uint8_t a = PORTA & (uint8_t) ~((1 << PA4) | (1 << PA6));
    uint8_t c = PORTC & (uint8_t) ~((1 << PC7) | (1 << PC5));
    if (nibble & 1)
        a |= 1 << PA4;
    if (nibble & 2)
        a |= 1 << PA6;
    if (nibble & 4)
        c |= 1 << PC7;
    if (nibble & 8)
        c |= 1 << PC5;
    PORTA = a;
    PORTC = c;
#else
    /* D4 on PD5, D5 on PD4, D6 on PD3, D7 on PD2 */
    uint8_t pins = PORTD & (uint8_t)~0x3C;
    if (nibble & 1)
        pins |= 1 << PD5;
    if (nibble & 2)
        pins |= 1 << PD4;
    if (nibble & 4)
        pins |= 1 << PD3;
    if (nibble & 8)
        pins |= 1 << PD2;
    PORTD = pins;
#endif
    _delay_us(1);
    Pulse(enable);
}

static void Send(uint8_t byte, uint8_t rs, uint8_t enable)
{
    Nibble((uint8_t)(byte >> 4), rs, enable);
    Nibble((uint8_t)(byte & 0x0F), rs, enable);
    _delay_us(50);
}

static void Start(uint8_t enable, uint8_t lines)
{
    for (uint8_t i = 0; i < 3; ++i) {
        Nibble(0x3, 0, enable);
        _delay_ms(5);
    }
    Nibble(0x2, 0, enable);
    _delay_us(100);
    Send(lines == 2 ? 0x28 : 0x20, 0, enable); /* 4 bits, 1 or 2 lines */
    Send(0x0C, 0, enable);                     /* display on */
    Send(0x06, 0, enable);                     /* increment */
    Send(0x01, 0, enable);                     /* clear */
    _delay_ms(2);
}

#ifdef FAR
__attribute__((section(".far"), noinline))
#endif
static uint8_t Cell(uint8_t col, uint8_t row)
{
    return (uint8_t)(col == 0 ? 'A' + row : '0' + col % 10);
}

int main(void)
{
#ifdef MEGA
    DDRA |= RS_BIT | E1_BIT | (1 << PA4) | (1 << PA6);
    DDRC |= (1 << PC7) | (1 << PC5);
    DDRB |= 1 << PB1;
#else
    DDRB |= (1 << PB4) | E1_BIT | E2_BIT | (1 << PB1);
    DDRD |= 0x3C;
#endif
    PORTB |= 1 << PB1; /* the backlight on: PB1, D9 on an Uno, D52 on a Mega */
    _delay_ms(50);
#if defined(SPLIT) || ROWS > 1
    const uint8_t lines = 2;
#else
    const uint8_t lines = 1;
#endif
    Start(E1_BIT, lines);
#ifdef E2
    Start(E2_BIT, 2);
#endif
    for (uint8_t row = 0; row < ROWS; ++row) {
        uint8_t enable = E1_BIT;
        uint8_t base = (uint8_t)((row & 1) ? 0x40 : 0x00);
#ifdef E2
        if (row >= 2)
            enable = E2_BIT;
#else
        if (row >= 2)
            base = (uint8_t)(base + COLS);
#endif
        for (uint8_t col = 0; col < COLS; ++col) {
#ifdef SPLIT
            const uint8_t at = (uint8_t)(col < 8 ? col : 0x40 + col - 8);
            if (col == 0 || col == 8)
                Send((uint8_t)(0x80 | at), 0, enable);
#else
            if (col == 0)
                Send((uint8_t)(0x80 | base), 0, enable);
#endif
            Send(Cell(col, row), 1, enable);
        }
    }
#ifdef DARK
    PORTB &= (uint8_t) ~(1 << PB1);
#endif
    for (;;)
        _delay_ms(10);
}
