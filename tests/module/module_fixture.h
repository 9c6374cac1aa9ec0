// A controller powered on with ROM A00 and driven on a clock that always
// waits out the busy time, so tests speak in instructions, not nanoseconds.
#ifndef BRELLIX_TESTS_MODULE_FIXTURE_H
#define BRELLIX_TESTS_MODULE_FIXTURE_H

#include <gtest/gtest.h>

#include <string>

#include "module/lcd_controller.h"
#include "module/lcd_rom.h"

class ModuleTest : public ::testing::Test {
protected:
    static constexpr uint64_t kStepNs = 2000000; /* beyond the longest instruction */

    LcdController m_lcd{};
    uint64_t m_now = LCD_POWER_ON_BUSY_NS;

    void SetUp() override { m_lcd.PowerOn(g_lcdRomA00, 0); }

    void Send(uint8_t code)
    {
        m_lcd.WriteInstruction(code, m_now);
        m_now += kStepNs;
    }
    void Write(const std::string& text)
    {
        for (char c : text) {
            m_lcd.WriteData(static_cast<uint8_t>(c), m_now);
            m_now += kStepNs;
        }
    }
    uint8_t Read()
    {
        const uint8_t data = m_lcd.ReadData(m_now);
        m_now += kStepNs;
        return data;
    }
    /** The 16 codes a row of the glass shows, as text. */
    std::string Row(uint8_t row) const
    {
        std::string text;
        for (uint8_t col = 0; col < LCD_MODULE_COLS; ++col)
            text += static_cast<char>(m_lcd.CellCode(col, row));
        return text;
    }
    /** Two lines, display on, cursor and blink off, increment: a usual start. */
    void StartTwoLines()
    {
        Send(0x38);
        Send(0x0C);
        Send(0x01);
        Send(0x06);
    }
};

#endif
