// The module's pin timing, checked as the firmware drives the pins.
#include "bus_timing.h"

#include "module/lcd_controller.h"

void BusTiming::Fault(uint8_t kind, uint64_t measure, uint64_t ns)
{
    if (m_count == 0) {
        m_kind = kind;
        m_measure = static_cast<uint32_t>(measure);
        m_at = ns;
    }
    if (m_count != 0xFFFFFFFFUL)
        ++m_count;
}

void BusTiming::Sample(bool rs, bool rw, bool e, uint8_t data, uint64_t ns)
{
    const bool falling = m_e && !e;
    if (e && !m_e)
        m_riseNs = ns;
    /* The falling edge first, against the data as it stood: a change in the
       same instant comes after it, with no hold time. */
    if (falling && !rw) {
        if (ns - m_riseNs < LCD_E_PULSE_MIN_NS)
            Fault(E_SHORT, ns - m_riseNs, ns);
        else if (ns - m_changedNs < LCD_DATA_SETUP_MIN_NS)
            Fault(SETUP, ns - m_changedNs, ns);
        m_fallNs = ns;
        m_fell = true;
    }
    if (rs != m_rs || data != m_data) {
        if (!rw && m_fell && ns - m_fallNs < LCD_DATA_HOLD_MIN_NS)
            Fault(HOLD, ns - m_fallNs, ns);
        m_rs = rs;
        m_data = data;
        m_changedNs = ns;
    }
    m_e = e;
}
