// The I2C backpack: a PCF8574 at 0x27 on the chip's TWI (SDA PC4, SCL PC5),
// its outputs P0 RS, P1 RW, P2 E, P3 the backlight, P4-P7 D4-D7; five
// buttons to ground on PD2-PD6 (plus, minus, switch, ok, cancel) through
// the chip's pull-ups.
#include <avr/io.h>

#include "menu/menu_node.h"
#include "target/avr/shield_board.h"

namespace {

constexpr uint8_t EXPANDER_ADDRESS = 0x27;
constexpr uint8_t BACKLIGHT = 0x08; /* P3 */
constexpr uint8_t BUTTONS = 0x7C;   /* PD2-PD6 */
constexpr uint8_t FIRST_BUTTON = PD2;
/* The buttons in pin order, PD2 first. */
constexpr uint8_t BUTTON_KEYS[] = {KEY_PLUS, KEY_MINUS, KEY_SWITCH, KEY_OK, KEY_CANCEL};

void TwiWait()
{
    while ((TWCR & _BV(TWINT)) == 0) { }
}

/* One byte to the expander's latch, a transfer of its own: start, address,
   the byte, stop. The acknowledgements are not looked at: a byte after an
   address nobody took goes nowhere, and the firmware goes on. */
void ExpanderWrite(uint8_t value)
{
    TWCR = _BV(TWINT) | _BV(TWSTA) | _BV(TWEN);
    TwiWait();
    TWDR = static_cast<uint8_t>(EXPANDER_ADDRESS << 1); /* write */
    TWCR = _BV(TWINT) | _BV(TWEN);
    TwiWait();
    TWDR = value;
    TWCR = _BV(TWINT) | _BV(TWEN);
    TwiWait();
    TWCR = _BV(TWINT) | _BV(TWSTO) | _BV(TWEN);
}

/* The driver's pin bits are the backpack's bit for bit; RW stays low and
   the backlight on. A transfer takes about 0.2 ms, far more than any of the
   driver's waits within a nibble. */
void SetPins(void* /*ctx*/, uint8_t pins)
{
    ExpanderWrite(static_cast<uint8_t>((pins & (LCD_PIN_RS | LCD_PIN_E | LCD_PIN_DATA)) | BACKLIGHT));
}

/* RW stays low: the module never drives the data lines. */
uint8_t ReadData(void* /*ctx*/)
{
    return 0;
}

const LcdBus BUS = {&SetPins, &ReadData, &ShieldWaitNs, nullptr};

} // namespace

const LcdBus* ShieldBoardInit()
{
    TWSR = 0;  /* prescaler 1 */
    TWBR = 72; /* 100 kHz at 16 MHz, the PCF8574's fastest */
    DDRD = static_cast<uint8_t>(DDRD & ~BUTTONS);
    PORTD = static_cast<uint8_t>(PORTD | BUTTONS); /* pull-ups: a pressed button reads low */
    ExpanderWrite(BACKLIGHT);
    return &BUS;
}

uint8_t ShieldBoardKey()
{
    const uint8_t pressed = static_cast<uint8_t>(~PIND & BUTTONS);
    for (uint8_t i = 0; i < sizeof BUTTON_KEYS; ++i)
        if ((pressed & _BV(FIRST_BUTTON + i)) != 0)
            return BUTTON_KEYS[i];
    return 0;
}
