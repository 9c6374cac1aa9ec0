// The program of a flashable image: the engine firmware on a real board.
// The engine's panel writes and custom characters go through the module's
// 4-bit driver onto the board's bus (shield_board.h); a 10 ms timer
// interrupt samples the keys, which are debounced here, and every 30th is
// the engine's 300 ms blink tick; between them the chip sleeps (idle mode,
// the timer running). Built for a 16 MHz chip, as on an Uno-class board.
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>
#include <util/delay.h>

#include "module/lcd_driver.h"
#include "port/power_on.h"
#include "target/avr/shield_board.h"

namespace {

enum : uint8_t {
    PENDING_SAMPLE = 0x01, /* a 10 ms period ended: read the keys */
    PENDING_BLINK = 0x02,  /* a 300 ms period ended: the blink tick */
    SAMPLES_PER_BLINK = 30,
    STABLE_SAMPLES = 3, /* a key counts once read alike this many times in a row */
};

/* Timer1 in CTC mode, clock / 64: 250 kHz at 16 MHz, 2,500 counts a 10 ms period. */
constexpr uint16_t TIMER_TOP = static_cast<uint16_t>(F_CPU / 64 / 100 - 1);

volatile uint8_t s_pending = 0;
uint8_t s_samples = 0; /* the interrupt's own count towards the blink */

LcdDriver s_driver;
LcdPanel s_panel;

void DrawCell(LcdPanel* /*panel*/, uint8_t col, uint8_t row, uint8_t ch)
{
    LcdDriverPutChar(&s_driver, col, row, ch);
}

/* The debounced key: a new key is sent once it has been read alike
   STABLE_SAMPLES times (20-30 ms); a held key is sent once, and another
   key comes only after it. */
class KeyDebounce {
public:
    /** The key to send after this sample, 0 for none. */
    uint8_t Sample(uint8_t raw)
    {
        if (raw != m_seen) {
            m_seen = raw;
            m_same = 1;
            return 0;
        }
        if (m_same < STABLE_SAMPLES && ++m_same == STABLE_SAMPLES && raw != m_stable) {
            m_stable = raw;
            return raw;
        }
        return 0;
    }

private:
    uint8_t m_seen = 0;
    uint8_t m_same = 0;
    uint8_t m_stable = 0;
};

void StartTimer()
{
    OCR1A = TIMER_TOP;
    TCCR1A = 0;
    TCCR1B = _BV(WGM12) | _BV(CS11) | _BV(CS10); /* CTC on OCR1A, clock / 64 */
    TIMSK1 = _BV(OCIE1A);
}

} // namespace

ISR(TIMER1_COMPA_vect)
{
    uint8_t pending = PENDING_SAMPLE;
    if (++s_samples == SAMPLES_PER_BLINK) {
        s_samples = 0;
        pending |= PENDING_BLINK;
    }
    s_pending = static_cast<uint8_t>(s_pending | pending);
}

void ShieldWaitNs(void* /*ctx*/, uint32_t ns)
{
    /* Whole steps of 1.024 us: a shift, not a division, which would take
       longer than the module's shortest waits. */
    for (uint32_t steps = (ns + 1023) >> 10; steps != 0; --steps)
        _delay_us(1.024);
}

void LcdPanelDefineChar(LcdPanel* /*panel*/, uint8_t code, const uint8_t* rows)
{
    LcdDriverDefineChar(&s_driver, code, rows); /* into CGRAM; the driver returns to its DDRAM address */
}

int main()
{
    LcdDriverStart(&s_driver, ShieldBoardInit());
    s_panel.m_drawCell = &DrawCell;
    DevicePowerOn(&s_panel);
    KeyDebounce keys;
    SMCR = SLEEP_MODE_IDLE; /* not set_sleep_mode(), whose int arithmetic -Wconversion rejects */
    StartTimer();
    for (;;) {
        cli();
        const uint8_t pending = s_pending;
        s_pending = 0;
        if (pending == 0) {
            /* sei takes effect after the next instruction: an interrupt
               that came since cli wakes the sleep at once, none is lost. */
            sleep_enable();
            sei();
            sleep_cpu();
            sleep_disable();
            continue;
        }
        sei();
        if ((pending & PENDING_SAMPLE) != 0) {
            const uint8_t key = keys.Sample(ShieldBoardKey());
            if (key != 0)
                DeviceKey(key);
        }
        if ((pending & PENDING_BLINK) != 0)
            DeviceTick();
    }
}
