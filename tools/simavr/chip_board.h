// The board around a simulated ATmega328P: the character module on its pins
// (our controller model, on chip time), and the five keys, as one of the
// wirings says. Uses only libsimavr's core: ports, ADC, TWI and irqs.
#ifndef BRELLIX_TARGET_SIMAVR_CHIP_BOARD_H
#define BRELLIX_TARGET_SIMAVR_CHIP_BOARD_H

#include <stdint.h>

#include <sim_avr.h>

#include "module/lcd_controller.h"

enum ChipKey : uint8_t { CHIP_KEY_PLUS, CHIP_KEY_MINUS, CHIP_KEY_SWITCH, CHIP_KEY_OK, CHIP_KEY_CANCEL, CHIP_KEY_COUNT };

class ChipBoard {
public:
    /** Wire the board to avr as wiring names it; false for no such wiring. */
    bool Attach(avr_t* avr, const char* wiring, uint32_t mhz);
    /** The chip's time in ns, from its cycles. */
    uint64_t NowNs() const;
    /** The chip's cycles since power-on, never going back. */
    uint64_t Cycles() const { return m_cycleBase + m_avr->cycle; }
    /** After each instruction: a reset may set simavr's count back to 0. */
    void FollowCycles()
    {
        if (m_avr->cycle < m_lastCycle)
            m_cycleBase += m_lastCycle;
        m_lastCycle = m_avr->cycle;
    }
    /** Hold or let go of a key. */
    void SetKey(ChipKey key, bool down);
    /** How often the pins changed; the panel changes only when this does. */
    uint32_t BusChanges() const { return m_busChanges; }
    /** The module the firmware drives. */
    const LcdController& Module() const { return m_lcd; }

private:
    static void OnPortChange(struct avr_irq_t* irq, uint32_t value, void* param);
    static void OnTwi(struct avr_irq_t* irq, uint32_t value, void* param);
    void DriveModule(bool rs, bool rw, bool e, uint8_t data);
    void BackpackWrite(uint8_t latch);
    uint8_t BackpackRead();
    void UpdateKeys();

    avr_t* m_avr = nullptr;
    uint32_t m_mhz = 16;
    uint64_t m_cycleBase = 0;
    avr_cycle_count_t m_lastCycle = 0;
    bool m_i2c = false;
    uint8_t m_address = 0; /* the backpack's 7-bit I2C address */
    uint8_t m_portB = 0;   /* pin levels as last reported */
    uint8_t m_portD = 0;
    bool m_selected = false; /* the backpack took the address of this transfer */
    uint8_t m_latch = 0xFF;  /* the backpack's outputs: P0 RS, P1 RW, P2 E, P3 light, P4-P7 D4-D7 */
    uint8_t m_moduleOut = 0; /* what the module drives on D7-D0 during a read */
    uint32_t m_busChanges = 0;
    bool m_keys[CHIP_KEY_COUNT] = {};
    avr_irq_t* m_twiInput = nullptr;
    LcdController m_lcd = {};
};

/** The key a name stands for (plus, minus, switch, ok, cancel, or up, down,
    right, select, left); false for none. */
bool ChipKeyOf(const char* name, ChipKey& key);

#endif
