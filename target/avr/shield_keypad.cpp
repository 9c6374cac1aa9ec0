// The keypad shield: the module on port pins, RS PB0, E PB1, D4-D7 PD4-PD7,
// the backlight's transistor on PB2, RW tied low (the busy flag cannot be
// read, so the driver waits fixed times); the five keys on one resistor
// ladder into ADC0, read against AVcc.
// PB2 stays an input with its pull-up: the shield's own pull-up turns the
// backlight on, and on many shields the transistor's base hangs straight on
// the pin, so a pin driven high would source far more current than it may.
#include <avr/io.h>

#include "menu/menu_node.h"
#include "target/avr/shield_board.h"

namespace {

constexpr uint8_t RS = _BV(PB0);
constexpr uint8_t E = _BV(PB1);
constexpr uint8_t BACKLIGHT = _BV(PB2);
constexpr uint8_t DATA = 0xF0; /* PD4-PD7 */

/* The ladder's steps in ADC counts (0-1023 for 0-5 V): right 0 V, up
   0.5 V, down 1.25 V, left 2.0 V, select 3.1 V, none 5 V. Each bound lies
   between two keys' levels, with room for a shield's resistor tolerance. */
struct LadderStep {
    uint16_t below;
    uint8_t key;
};
constexpr LadderStep LADDER[] = {
    {50, KEY_SWITCH},  /* right */
    {200, KEY_PLUS},   /* up */
    {370, KEY_MINUS},  /* down */
    {570, KEY_CANCEL}, /* left */
    {880, KEY_OK},     /* select */
};

/* The data and RS settle before E changes: the module takes a nibble as E
   falls and wants RS set before E rises. */
void SetPins(void* /*ctx*/, uint8_t pins)
{
    PORTD = static_cast<uint8_t>((PORTD & ~DATA) | (pins & LCD_PIN_DATA));
    if ((pins & LCD_PIN_RS) != 0)
        PORTB |= RS;
    else
        PORTB &= static_cast<uint8_t>(~RS);
    if ((pins & LCD_PIN_E) != 0)
        PORTB |= E;
    else
        PORTB &= static_cast<uint8_t>(~E);
}

/* RW is tied low: the module never drives the data lines. */
uint8_t ReadData(void* /*ctx*/)
{
    return 0;
}

const LcdBus BUS = {&SetPins, &ReadData, &ShieldWaitNs, nullptr};

} // namespace

const LcdBus* ShieldBoardInit()
{
    DDRB = static_cast<uint8_t>((DDRB | RS | E) & ~BACKLIGHT);
    PORTB = static_cast<uint8_t>(PORTB | BACKLIGHT); /* the input's pull-up: backlight on, never driven */
    DDRD = static_cast<uint8_t>(DDRD | DATA);
    ADMUX = _BV(REFS0); /* AVcc, ADC0 */
    DIDR0 = _BV(ADC0D); /* no digital input on the ladder's pin */
    /* Clock / 128, 125 kHz at 16 MHz; the first conversion starts now, and
       ends long before the first sample reads it. */
    ADCSRA = _BV(ADEN) | _BV(ADSC) | _BV(ADPS2) | _BV(ADPS1) | _BV(ADPS0);
    return &BUS;
}

/* The level the last conversion read, and the next conversion started:
   each sample reads what was converted during the 10 ms before it, so the
   chip never waits for the ADC. */
uint8_t ShieldBoardKey()
{
    const uint16_t level = ADC;
    ADCSRA |= _BV(ADSC);
    for (const LadderStep& step : LADDER)
        if (level < step.below)
            return step.key;
    return 0;
}
