/* A counter as a user would write it for a 16x2 module, in plain avr-libc
 * with its own 4-bit driver: row 0 "Count:" then a glyph of its own and the
 * count, row 1 the last key. plus and minus step the count (held, they
 * repeat after 500 ms, every 250 ms), ok sets it to 0.
 * Built several ways by the tests: on a keypad shield (keys on the ADC0
 * ladder), with -DBACKPACK on a PCF8574 at 0x27 (buttons on PD2-PD6), with
 * -DBUS8 on an 8-bit bus (D0-D7 on PD0-PD7, buttons on PC0-PC4), with
 * -DBUSY_FLAG on that bus with RW on PB2, waiting on the busy flag alone, with
 * -DIGNORE_BUSY (clear display without waiting for it), and with cancel
 * doing harm: -DCRASH writes past the end of RAM, -DSLEEP_OFF sleeps with
 * interrupts off, -DRESET_LOOP lets the watchdog reset the chip. With
 * -DMEGA_SHIELD (and -mmcu=atmega2560) the shield is on a Mega, its pins
 * where the Mega's D4-D10 and A0 are. With
 * -DTOO_BIG (and a larger chip's -mmcu) it carries tables past the
 * ATmega328P's 32 KiB of flash. With -DMMCU it names its chip and clock in
 * a .mmcu section (libsimavr's avr_mcu_section.h), which the linker puts
 * in flash between .text and .data's load image; -DTRACED adds the
 * section's trace file (the scenario beside it, by a relative path), a
 * traced register and command and console registers, and uses both
 * registers. With -DBOOT_SECTION its display's start-up is linked into a
 * section of its own (-Wl,--section-start=.boot=0x7000), as a bootloader
 * is. With -DQUICK_START it talks to the module at once after reset, with
 * no wait of its own, as the Arduino library's begin() does in effect.
 * With -DLEVEL_INT0 (on the backpack) the count is the interrupts of INT0
 * in its low-level mode, on plus's pin, which fires for as long as the pin
 * is low: 50 of them, then it turns itself off. With -DBOARD_IO (on the
 * shield's module pins) it is a board of inputs and outputs instead: an
 * encoder on D2/D3 (4 transitions a detent) steps the count and its push on
 * D11 clears it, D13's LED is lit while the count is above 0, UART0 at BAUD
 * (9600 unless said) says "ready", echoes what it gets and answers a line
 * with "got LINE", showing it on row 1, beside ADC1's reading. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <avr/wdt.h>
#include <stdint.h>
#include <util/delay.h>

#ifdef MMCU
#include "avr/avr_mcu_section.h"
AVR_MCU(F_CPU, "atmega328p");
#ifdef TRACED
AVR_MCU_VCD_FILE("counter.yaml", 1000);
const struct avr_mmcu_vcd_trace_t TRACES[] _MMCU_ = {
    {AVR_MCU_VCD_SYMBOL("PORTB"), .what = (void*)&PORTB},
};
AVR_MCU_SIMAVR_COMMAND(&GPIOR0);
AVR_MCU_SIMAVR_CONSOLE(&GPIOR1);
#endif
#endif

#ifdef BOOT_SECTION
#define IN_BOOT __attribute__((section(".boot"), noinline))
#else
#define IN_BOOT
#endif

#ifdef TOO_BIG
#include <avr/pgmspace.h>
const uint8_t TABLE_A[20000] PROGMEM = {1};
const uint8_t TABLE_B[20000] PROGMEM = {2};
#endif

#ifdef BUSY_FLAG
#define BUS8
#endif

#ifdef LEVEL_INT0
static volatile int16_t s_interrupts;

ISR(INT0_vect)
{
    if (++s_interrupts == 50)
        EIMSK = 0;
}
#endif

enum { KEY_NONE, KEY_PLUS, KEY_MINUS, KEY_SWITCH, KEY_OK, KEY_CANCEL };
static const char* const KEY_NAMES[] = {"none  ", "plus  ", "minus ", "switch", "ok    ", "cancel"};
static const uint8_t ARROW[8] = {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04, 0x00};

#ifdef BACKPACK
#include "twi_expander.h"
enum { EXPANDER = 0x27, BL = 0x08, EN = 0x04, RS = 0x01 };

static void Nibble(uint8_t nibble, uint8_t rs)
{
    const uint8_t bits = (uint8_t)((nibble << 4) | BL | (rs ? RS : 0));
    ExpanderWrite(EXPANDER, bits | EN);
    ExpanderWrite(EXPANDER, bits);
}

static void BoardInit(void)
{
    TwiInit();
    DDRD &= (uint8_t)~0x7C;
    PORTD |= 0x7C; /* the buttons pull to ground against the pull-ups */
    ExpanderWrite(EXPANDER, BL);
}

static uint8_t RawKey(void)
{
    const uint8_t pins = (uint8_t)(~PIND & 0x7C);
    for (uint8_t k = 0; k < 5; ++k)
        if (pins & (1 << (k + 2)))
            return (uint8_t)(KEY_PLUS + k);
    return KEY_NONE;
}
#elif defined BUS8
static void Strobe(uint8_t byte, uint8_t rs)
{
    if (rs)
        PORTB |= 1 << PB0;
    else
        PORTB &= (uint8_t) ~(1 << PB0);
    PORTD = byte;
    PORTB |= 1 << PB1;
    _delay_us(1);
    PORTB &= (uint8_t) ~(1 << PB1);
}

static void Nibble(uint8_t nibble, uint8_t rs)
{
    Strobe((uint8_t)(nibble << 4), rs);
}

#ifdef BUSY_FLAG
/* Reads the busy flag until it clears. The data pins pulled up: a module
   that never answered would read busy for ever. */
static void WaitReady(void)
{
    DDRD = 0x00;
    PORTD = 0xFF;
    PORTB = (uint8_t)((PORTB & ~(1 << PB0)) | (1 << PB2)); /* RS low, RW high */
    uint8_t busy;
    do {
        PORTB |= 1 << PB1;
        _delay_us(1);
        busy = PIND & 0x80;
        PORTB &= (uint8_t) ~(1 << PB1);
        _delay_us(1);
    } while (busy);
    PORTB &= (uint8_t) ~(1 << PB2);
    DDRD = 0xFF;
}
#endif

static void BoardInit(void)
{
    DDRB |= (1 << PB0) | (1 << PB1) | (1 << PB2);
    DDRD = 0xFF;
    DDRC &= (uint8_t)~0x1F;
    PORTC |= 0x1F; /* the buttons pull to ground against the pull-ups */
}

static uint8_t RawKey(void)
{
    const uint8_t pins = (uint8_t)(~PINC & 0x1F);
    for (uint8_t k = 0; k < 5; ++k)
        if (pins & (1 << k))
            return (uint8_t)(KEY_PLUS + k);
    return KEY_NONE;
}
#else
#ifdef MEGA_SHIELD
/* The shield on a Mega: RS on D8 (PH5), E on D9 (PH6), the backlight on D10
   (PB4), D4-D7 on D4-D7 (PG5, PE3, PH3, PH4), its ladder on A0 (ADC0). */
static void Nibble(uint8_t nibble, uint8_t rs)
{
    PORTH = (uint8_t)((PORTH & ~((1 << PH5) | (1 << PH3) | (1 << PH4))) | (rs ? 1 << PH5 : 0)
        | (nibble & 4 ? 1 << PH3 : 0) | (nibble & 8 ? 1 << PH4 : 0));
    PORTG = (uint8_t)((PORTG & ~(1 << PG5)) | (nibble & 1 ? 1 << PG5 : 0));
    PORTE = (uint8_t)((PORTE & ~(1 << PE3)) | (nibble & 2 ? 1 << PE3 : 0));
    PORTH |= 1 << PH6;
    _delay_us(1);
    PORTH &= (uint8_t) ~(1 << PH6);
}

static void BoardInit(void)
{
    DDRH |= (1 << PH3) | (1 << PH4) | (1 << PH5) | (1 << PH6);
    DDRG |= 1 << PG5;
    DDRE |= 1 << PE3;
    DDRB |= 1 << PB4;
    PORTB |= 1 << PB4; /* backlight */
    ADMUX = 1 << REFS0; /* AVcc, channel 0 */
    ADCSRA = (1 << ADEN) | (1 << ADPS2) | (1 << ADPS1) | (1 << ADPS0);
}
#else
static void Nibble(uint8_t nibble, uint8_t rs)
{
    if (rs)
        PORTB |= 1 << PB0;
    else
        PORTB &= (uint8_t) ~(1 << PB0);
    PORTD = (uint8_t)((PORTD & 0x0F) | (nibble << 4));
    PORTB |= 1 << PB1;
    _delay_us(1);
    PORTB &= (uint8_t) ~(1 << PB1);
}

static void BoardInit(void)
{
    DDRB |= (1 << PB0) | (1 << PB1) | (1 << PB2);
    PORTB |= 1 << PB2; /* backlight */
    DDRD |= 0xF0;
    ADMUX = 1 << REFS0; /* AVcc, channel 0 */
    ADCSRA = (1 << ADEN) | (1 << ADPS2) | (1 << ADPS1) | (1 << ADPS0);
}
#endif

static uint8_t RawKey(void)
{
    ADCSRA |= 1 << ADSC;
    while (ADCSRA & (1 << ADSC))
        ;
    const uint16_t level = ADC;
    if (level < 50)
        return KEY_SWITCH; /* right */
    if (level < 200)
        return KEY_PLUS; /* up */
    if (level < 400)
        return KEY_MINUS; /* down */
    if (level < 600)
        return KEY_CANCEL; /* left */
    if (level < 800)
        return KEY_OK; /* select */
    return KEY_NONE;
}
#endif

static void LcdByte(uint8_t byte, uint8_t rs)
{
#ifdef BUSY_FLAG
    WaitReady();
    Strobe(byte, rs);
    return;
#elif defined BUS8
    Strobe(byte, rs);
#else
    Nibble(byte >> 4, rs);
    Nibble(byte & 0x0F, rs);
#endif
    _delay_us(50);
}

static void LcdCommand(uint8_t code)
{
    LcdByte(code, 0);
#if !defined IGNORE_BUSY && !defined BUSY_FLAG
    if (code < 4)
        _delay_ms(2); /* clear and home take 1.52 ms */
#endif
}

static void LcdText(uint8_t address, const char* text)
{
    LcdCommand((uint8_t)(0x80 | address));
    while (*text)
        LcdByte((uint8_t)*text++, 1);
}

IN_BOOT static void LcdInit(void)
{
#ifndef QUICK_START
    _delay_ms(50);
#endif
    Nibble(0x3, 0);
    _delay_ms(5);
    Nibble(0x3, 0);
    _delay_us(150);
    Nibble(0x3, 0);
    _delay_us(150);
#ifdef BUS8
    LcdCommand(0x38); /* 8 bits, two lines */
#else
    Nibble(0x2, 0);
    _delay_us(50);
    LcdCommand(0x28); /* 4 bits, two lines */
#endif
    LcdCommand(0x0C); /* display on, no cursor */
    LcdCommand(0x06); /* increment */
    LcdCommand(0x40); /* CGRAM glyph 0 */
    for (uint8_t r = 0; r < 8; ++r)
        LcdByte(ARROW[r], 1);
    LcdCommand(0x01);
}

static void Show(int16_t count, uint8_t key)
{
#ifdef TRACED
    for (const char* c = "show\n"; *c; ++c)
        GPIOR1 = (uint8_t)*c; /* a line for a simulator's console */
#endif
    char number[7];
    uint16_t magnitude = (uint16_t)(count < 0 ? -count : count);
    uint8_t at = sizeof number - 1;
    number[at] = '\0';
    do {
        number[--at] = (char)('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (count < 0)
        number[--at] = '-';
    LcdText(0x00, "Count:\x08");
    LcdText(0x07, "      ");
    LcdText(0x07, number + at);
    LcdText(0x40, "key: ");
    LcdText(0x45, KEY_NAMES[key]);
}

#ifdef BOARD_IO
#ifndef BAUD
#define BAUD 9600
#endif

static void SerialPut(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = (uint8_t)c;
}

static void SerialText(const char* text)
{
    for (; *text; ++text)
        SerialPut(*text);
}

static void Number(uint16_t value, char* out)
{
    char digits[6];
    uint8_t n = 0;
    do {
        digits[n++] = (char)('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (n != 0)
        *out++ = digits[--n];
    *out = '\0';
}

static void BoardIo(void)
{
    UCSR0A = 1 << U2X0;
    UBRR0 = (uint16_t)((F_CPU / 8 + BAUD / 2) / BAUD - 1);
    UCSR0B = (1 << RXEN0) | (1 << TXEN0);
    PORTD |= (1 << PD2) | (1 << PD3); /* the encoder's lines pulled up */
    PORTB |= 1 << PB3;                /* its push */
    DDRB |= 1 << PB5;                 /* the LED */
    ADMUX = (1 << REFS0) | 1;         /* AVcc, ADC1 */
    ADCSRA = (1 << ADEN) | 7;
    Show(0, KEY_NONE);
    uint8_t state = (uint8_t)((PIND >> 2) & 3); /* before "ready": a turn may follow it at once */
    SerialText("ready\r\n");
    int16_t count = 0;
    int8_t moved = 0;
    char line[12];
    uint8_t length = 0;
    uint16_t shown = 0xFFFF;
    uint8_t ticks = 0;
    /* (before << 2 | after), A in bit 0: clockwise, A falls first, is 3 2 0 1 3 */
    static const int8_t STEP[16] = {0, 1, -1, 0, -1, 0, 0, 1, 1, 0, 0, -1, 0, -1, 1, 0};
    for (;;) {
        _delay_us(500);
        const uint8_t now = (uint8_t)((PIND >> 2) & 3);
        int16_t was = count;
        if (now != state) {
            moved = (int8_t)(moved + STEP[(state << 2) | now]);
            state = now;
            if (now == 3) { /* at rest: a detent when all four came */
                if (moved >= 4)
                    ++count;
                else if (moved <= -4)
                    --count;
                moved = 0;
            }
        }
        if (!(PINB & (1 << PB3)))
            count = 0;
        if (count != was)
            Show(count, KEY_NONE);
        if (count > 0)
            PORTB |= 1 << PB5;
        else
            PORTB &= (uint8_t) ~(1 << PB5);
        if (UCSR0A & (1 << RXC0)) {
            const char c = (char)UDR0;
            SerialPut(c);
            if (c == '\n') {
                line[length] = '\0';
                SerialText("got ");
                SerialText(line);
                SerialText("\r\n");
                LcdText(0x40, "rx:      ");
                LcdText(0x43, line);
                length = 0;
            } else if (c != '\r' && length < 6) {
                line[length++] = c;
            }
        }
        if (++ticks == 200) { /* every 100 ms */
            ticks = 0;
            ADCSRA |= 1 << ADSC;
            while (ADCSRA & (1 << ADSC))
                ;
            const uint16_t value = ADC;
            if (value != shown) {
                char text[8] = "A:";
                Number(value, text + 2);
                LcdText(0x4B, "     "); /* past the key's name, which Show pads to col 10 */
                LcdText(0x4B, text);
                shown = value;
            }
        }
    }
}
#endif

int main(void)
{
#ifdef TRACED
    GPIOR0 = SIMAVR_CMD_VCD_START_TRACE;
#endif
    BoardInit();
    LcdInit();
#ifdef BOARD_IO
    BoardIo();
#endif
    int16_t count = 0;
    uint8_t last = KEY_NONE;
    Show(count, last);
    uint8_t stable = KEY_NONE;
    uint8_t seen = KEY_NONE;
    uint8_t same = 0;
    uint16_t held = 0;
#ifdef LEVEL_INT0
    EICRA = 0; /* the low level */
    EIMSK = 1 << INT0;
    sei();
#endif
    for (;;) {
        _delay_ms(10);
#ifdef LEVEL_INT0
        if (s_interrupts != count) {
            count = s_interrupts;
            Show(count, last);
        }
        continue;
#endif
        const uint8_t raw = RawKey();
        same = raw == seen ? (uint8_t)(same < 255 ? same + 1 : same) : 0;
        seen = raw;
        if (same < 2 || raw == stable) {
            /* a key held long enough repeats */
            if (stable != KEY_NONE && raw == stable && ++held >= 50 && (held - 50) % 25 == 0
                && (stable == KEY_PLUS || stable == KEY_MINUS)) {
                count += stable == KEY_PLUS ? 1 : -1;
                Show(count, last);
            }
            continue;
        }
        stable = raw; /* debounced: three polls alike */
        held = 0;
        if (stable == KEY_NONE)
            continue;
        last = stable;
        if (stable == KEY_PLUS)
            ++count;
        else if (stable == KEY_MINUS)
            --count;
        else if (stable == KEY_OK)
            count = 0;
#ifdef CRASH
        else if (stable == KEY_CANCEL)
            *(volatile uint8_t*)0x2000 = 1; /* far past the end of RAM */
#endif
#ifdef SLEEP_OFF
        else if (stable == KEY_CANCEL) {
            cli();
            sleep_enable();
            sleep_cpu();
        }
#endif
#ifdef RESET_LOOP
        else if (stable == KEY_CANCEL) {
            wdt_enable(WDTO_15MS); /* and again after every start, while cancel is held */
            for (;;)
                ;
        }
#endif
        Show(count, last);
    }
}
