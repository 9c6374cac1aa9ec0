/* A clock for a 16x2 module in plain avr-libc, its 4-bit driver written one
 * pin at a time from a table, as the Arduino library's driver is: every
 * signal a digital write of its own, E pulsed with waits around it. It
 * shows the seconds on row 0 and the ladder's key on row 1, redrawing every
 * 50 ms and sampling the ladder (ADC0) between. Built twice for the chip
 * host's benchmark: on the keypad shield's pins (RS PB0, E PB1, D4-D7
 * PD4-PD7), and with -DUNO_PINS on the Uno's pins 12, 11, 5, 4, 3 and 2
 * (RS PB4, E PB3, D4 PD5, D5 PD4, D6 PD3, D7 PD2; slow_pins.yaml). */
#include <avr/io.h>
#include <stdint.h>
#include <util/delay.h>

typedef struct {
    volatile uint8_t* port;
    volatile uint8_t* ddr;
    uint8_t mask;
} Pin;

enum { PIN_RS, PIN_E, PIN_D4, PIN_D5, PIN_D6, PIN_D7, PIN_COUNT };

#ifdef UNO_PINS
static const Pin PINS[PIN_COUNT] = {
    {&PORTB, &DDRB, 1 << PB4},
    {&PORTB, &DDRB, 1 << PB3},
    {&PORTD, &DDRD, 1 << PD5},
    {&PORTD, &DDRD, 1 << PD4},
    {&PORTD, &DDRD, 1 << PD3},
    {&PORTD, &DDRD, 1 << PD2},
};
#else
static const Pin PINS[PIN_COUNT] = {
    {&PORTB, &DDRB, 1 << PB0},
    {&PORTB, &DDRB, 1 << PB1},
    {&PORTD, &DDRD, 1 << PD4},
    {&PORTD, &DDRD, 1 << PD5},
    {&PORTD, &DDRD, 1 << PD6},
    {&PORTD, &DDRD, 1 << PD7},
};
#endif

static void PinWrite(uint8_t pin, uint8_t high)
{
    if (high)
        *PINS[pin].port |= PINS[pin].mask;
    else
        *PINS[pin].port &= (uint8_t)~PINS[pin].mask;
}

static void PulseEnable(void)
{
    PinWrite(PIN_E, 0);
    _delay_us(1);
    PinWrite(PIN_E, 1);
    _delay_us(1); /* the pulse must be longer than 450 ns */
    PinWrite(PIN_E, 0);
    _delay_us(100); /* commands need more than 37 us to settle */
}

static void Write4Bits(uint8_t value)
{
    for (uint8_t i = 0; i < 4; ++i)
        PinWrite((uint8_t)(PIN_D4 + i), (value >> i) & 1);
    PulseEnable();
}

static void Send(uint8_t value, uint8_t rs)
{
    PinWrite(PIN_RS, rs);
    Write4Bits(value >> 4);
    Write4Bits(value & 0x0F);
}

static void Command(uint8_t code)
{
    Send(code, 0);
    if (code < 4)
        _delay_ms(2); /* clear and home take 1.52 ms */
}

static void Print(uint8_t address, const char* text)
{
    Command((uint8_t)(0x80 | address));
    while (*text)
        Send((uint8_t)*text++, 1);
}

static void Begin(void)
{
    for (uint8_t pin = 0; pin < PIN_COUNT; ++pin)
        *PINS[pin].ddr |= PINS[pin].mask;
    _delay_ms(50);
    PinWrite(PIN_RS, 0);
    PinWrite(PIN_E, 0);
    Write4Bits(0x03); /* the module's own start in 8 bits, then 4 */
    _delay_us(4500);
    Write4Bits(0x03);
    _delay_us(4500);
    Write4Bits(0x03);
    _delay_us(150);
    Write4Bits(0x02);
    Command(0x28); /* 4 bits, two lines */
    Command(0x0C); /* display on, no cursor */
    Command(0x01);
    Command(0x06); /* increment */
}

static uint16_t ReadLadder(void)
{
    ADCSRA |= 1 << ADSC;
    while (ADCSRA & (1 << ADSC))
        ;
    return ADC;
}

static const char* KeyName(uint16_t level)
{
    if (level < 50)
        return "right ";
    if (level < 200)
        return "up    ";
    if (level < 400)
        return "down  ";
    if (level < 600)
        return "left  ";
    if (level < 800)
        return "select";
    return "none  ";
}

int main(void)
{
    ADMUX = 1 << REFS0; /* AVcc, channel 0 */
    ADCSRA = (1 << ADEN) | (1 << ADPS2) | (1 << ADPS1) | (1 << ADPS0);
    Begin();
    Print(0x00, "Time:");
    Print(0x40, "Key:");
    uint16_t ticks = 0;
    for (;;) {
        char digits[6];
        uint16_t seconds = ticks / 20;
        for (int8_t i = 4; i >= 0; --i) {
            digits[i] = (char)('0' + seconds % 10);
            seconds /= 10;
        }
        digits[5] = '\0';
        Print(0x06, digits);
        Print(0x45, KeyName(ReadLadder()));
        _delay_ms(50);
        ++ticks;
    }
}
