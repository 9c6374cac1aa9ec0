// The module's pins: 8-bit and 4-bit transfers, reads on E high, and the
// standard 4-bit start reaching a known state from whatever the bus was in.
#include "module_fixture.h"

class BusTest : public ModuleTest {
protected:
    /* One E pulse of 1 us, then the given wait before the next. */
    uint8_t Pulse(bool rs, bool rw, uint8_t data, uint64_t waitNs = 100000)
    {
        const uint8_t seen = m_lcd.DrivePins(rs, rw, true, data, m_now);
        m_now += 1000;
        m_lcd.DrivePins(rs, rw, false, data, m_now);
        m_now += waitNs;
        return seen;
    }
    /* D7-D4 carry the nibble; D3-D0 are not wired in a 4-bit hook-up. */
    void Nibble(uint8_t nibble, uint64_t waitNs = 100000)
    {
        Pulse(false, false, static_cast<uint8_t>(nibble << 4), waitNs);
    }
    void Byte4(bool rs, uint8_t byte)
    {
        Pulse(rs, false, byte & 0xF0);
        Pulse(rs, false, static_cast<uint8_t>(byte << 4), 2000000);
    }
    /* The datasheet's start: 3 (wait over 4.1 ms), 3 (over 100 us), 3, 2,
       then the full function set and the usual set-up in 4-bit mode. */
    void StandardFourBitStart()
    {
        Nibble(3, 4500000);
        Nibble(3, 150000);
        Nibble(3, 150000);
        Nibble(2, 150000);
        Byte4(false, 0x28);
        Byte4(false, 0x0C);
        Byte4(false, 0x01);
        Byte4(false, 0x06);
    }
};

TEST_F(BusTest, EightBitWritesTakeTheByteOnEsFallingEdge)
{
    m_lcd.DrivePins(false, false, true, 0x38, m_now);
    EXPECT_FALSE(m_lcd.m_twoLines) << "nothing happens while E is high";
    m_lcd.DrivePins(false, false, false, 0x38, m_now + 1000);
    EXPECT_TRUE(m_lcd.m_twoLines);
    m_now += kStepNs;
    Pulse(true, false, 'A');
    EXPECT_EQ(m_lcd.CellCode(0, 0), 'A');
}

TEST_F(BusTest, FourBitStartReachesAKnownStateFromAnyBusState)
{
    const char* const states[] = {
        "8-bit after power-on",
        "E left high in 8-bit mode",
        "4-bit awaiting the high nibble",
        "4-bit awaiting the low nibble after 0 (return home)",
        "4-bit awaiting the low nibble after 2 (function set)",
        "4-bit awaiting the low nibble after 8 (set DDRAM address)",
    };
    const uint8_t pendingHigh[] = {0, 0, 0, 0x0, 0x2, 0x8};
    for (uint8_t i = 0; i < 6; ++i) {
        SetUp();
        m_now = LCD_POWER_ON_BUSY_NS + 5000000;
        if (i == 1)
            m_lcd.DrivePins(false, false, true, 0x00, m_now);
        if (i >= 2) {
            StandardFourBitStart();
            Byte4(true, 'x');
        }
        if (i >= 3)
            Nibble(pendingHigh[i]);
        StandardFourBitStart();
        Byte4(true, 'H');
        Byte4(true, 'i');
        EXPECT_FALSE(m_lcd.m_eightBit) << states[i];
        EXPECT_TRUE(m_lcd.m_twoLines) << states[i];
        EXPECT_FALSE(m_lcd.m_lowNibbleNext) << states[i];
        EXPECT_EQ(Row(0), "Hi              ") << states[i];
        EXPECT_EQ(m_lcd.ReadStatus(m_now), 0x02) << states[i];
        EXPECT_EQ(m_lcd.m_drops.count, 0U) << states[i];
    }
}

TEST_F(BusTest, FourBitReadsHandOutHighThenLowNibble)
{
    StandardFourBitStart();
    Byte4(true, 'K');
    Byte4(false, 0x80); /* read 'K' back from 0x00 */
    EXPECT_EQ(Pulse(false, true, 0xFF), 0x00) << "busy flag clear, address 0x00 high nibble";
    EXPECT_EQ(Pulse(false, true, 0xFF), 0x00);
    EXPECT_EQ(Pulse(true, true, 0x00), 'K' & 0xF0);
    EXPECT_EQ(Pulse(true, true, 0x00), ('K' << 4) & 0xF0);
    EXPECT_EQ(m_lcd.ReadStatus(m_now), 0x01) << "one byte read, one step of the counter";
    Pulse(false, false, 0xC0);
    Pulse(false, false, 0x50, 0); /* set DDRAM address 0x45, read at once */
    EXPECT_EQ(Pulse(false, true, 0), 0xC0) << "busy, address 0x4_";
    EXPECT_EQ(Pulse(false, true, 0), 0x50);
}

TEST_F(BusTest, AReadHappensOncePerEPulse)
{
    Pulse(false, false, 0x38, kStepNs);
    Pulse(true, false, 'A', kStepNs);
    Pulse(true, false, 'B', kStepNs);
    Pulse(false, false, 0x80, kStepNs);
    for (int sample = 0; sample < 3; ++sample)
        EXPECT_EQ(m_lcd.DrivePins(true, true, true, 0, m_now + static_cast<uint64_t>(sample) * 100), 'A');
    m_lcd.DrivePins(true, true, false, 0, m_now + 1000);
    EXPECT_EQ(m_lcd.DrivePins(true, true, false, 0, m_now + 2000), 0) << "nothing driven while E is low";
    m_now += kStepNs;
    EXPECT_EQ(Pulse(true, true, 0), 'B');
}
