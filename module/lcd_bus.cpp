// The module's pins: RS, RW, E and D7-D0, in 8-bit and 4-bit mode.
#include "lcd_controller.h"

uint8_t LcdController::DrivePins(bool rs, bool rw, bool e, uint8_t data, uint64_t nowNs)
{
    const bool rising = e && !m_e;
    const bool falling = !e && m_e;
    m_e = e;
    if (rw) {
        /* A read happens once per E pulse, however often the host samples
           the pins while E is high; in 4-bit mode the first pulse reads the
           whole byte and the second hands out its low nibble. */
        if (rising && (m_eightBit || !m_lowNibbleNext))
            m_busByte = rs ? ReadData(nowNs) : ReadStatus(nowNs);
        if (falling && !m_eightBit)
            m_lowNibbleNext = !m_lowNibbleNext;
        if (!e)
            return 0;
        if (m_eightBit)
            return m_busByte;
        return m_lowNibbleNext ? static_cast<uint8_t>(m_busByte << 4) : static_cast<uint8_t>(m_busByte & 0xF0);
    }
    if (!falling)
        return 0;
    uint8_t byte = data;
    if (!m_eightBit) {
        if (!m_lowNibbleNext) {
            m_busByte = data & 0xF0;
            m_lowNibbleNext = true;
            return 0;
        }
        byte = static_cast<uint8_t>(m_busByte | (data >> 4));
        m_lowNibbleNext = false;
    }
    if (rs)
        WriteData(byte, nowNs);
    else
        WriteInstruction(byte, nowNs); /* a function set to 4 bits starts on a high nibble */
    return 0;
}
