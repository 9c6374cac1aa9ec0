// The board around a simulated AVR chip: the character module on its pins
// or behind a backpack (our controller model, on chip time), its keys,
// encoders, keypads and analog inputs (board_inputs.h) and its serial port
// (board_serial.h), as a wiring (chip_wiring.h) says. Uses only libsimavr's
// core: ports, ADC, TWI, UART and irqs.
#ifndef BRELLIX_TARGET_SIMAVR_CHIP_BOARD_H
#define BRELLIX_TARGET_SIMAVR_CHIP_BOARD_H

#include <stdint.h>

#include <sim_avr.h>

#include "board_inputs.h"
#include "board_serial.h"
#include "bus_timing.h"
#include "chip/chip_protocol.h"
#include "chip/chip_wiring.h"
#include "module/lcd_controller.h"
#include "module/lcd_glass.h"
#include "pin_trace.h"

class ChipBoard {
public:
    static constexpr uint64_t MODULE_LEAD_NS = uint64_t{CHIP_STARTUP_MS} * 1000000;

    /** Wire the board to avr; wiring has passed CheckChipWiring. */
    void Attach(avr_t* avr, const ChipWiring& wiring, uint32_t mhz);
    /** The module the board has: its size, over the wiring's. */
    void SetDisplay(const LcdGeometry& display) { m_wiring.display = display; }
    /** The chip's time in ns, from its cycles. */
    uint64_t NowNs() const;
    /** The module's own time: it powered on with the board, CHIP_STARTUP_MS
        before the chip's first instruction (chip time 0). */
    uint64_t ModuleNs() const { return NowNs() + MODULE_LEAD_NS; }
    /** The accesses the module dropped while busy, the first of them at its
        time in chip time (both controllers of a 40x4 in one). */
    LcdBusyDrops Drops() const;
    /** What the module's pins did too fast. */
    const BusTiming& Timing() const { return m_timing; }
    /** The module's glass: its size over its controllers, the backlight as
        the wiring's backlight pin or bit says (on when not wired, or not
        driven low). */
    LcdGlass Glass() const;
    /** The chip's cycles since power-on, never going back. */
    uint64_t Cycles() const { return m_cycleBase + m_avr->cycle; }
    /** After each instruction: a reset may set simavr's count back to 0. */
    void FollowCycles()
    {
        if (m_avr->cycle < m_lastCycle)
            m_cycleBase += m_lastCycle;
        m_lastCycle = m_avr->cycle;
    }
    /** The hand on the board's keys, encoders, keypads and inputs. */
    BoardInputs& Inputs() { return m_inputs; }
    /** The board's serial port. */
    BoardSerial& Serial() { return m_serial; }
    /** A pin as a test sees it: 'h' or 'l' driven by the chip, 'i' an input. */
    char PinState(uint8_t pin) const;
    /** How often the pins changed; the panel changes only when this does. */
    uint32_t BusChanges() const { return m_busChanges; }
    /** Tell trace of what only the board sees: the backpack's outputs, the keys. */
    void TraceInto(PinTrace& trace)
    {
        m_trace = &trace;
        m_inputs.TraceInto(trace);
    }

private:
    static void OnPortChange(struct avr_irq_t* irq, uint32_t value, void* param);
    static void OnTwi(struct avr_irq_t* irq, uint32_t value, void* param);
    void DriveParallel();
    void DriveModule(bool rs, bool rw, bool e, bool e2, uint8_t data);
    bool Lit() const;
    void ModuleOntoPins();
    void BackpackWrite(uint8_t latch);
    uint8_t BackpackRead();
    uint8_t BackpackLevel(uint8_t signal) const;

    avr_t* m_avr = nullptr;
    uint32_t m_mhz = 16;
    uint64_t m_cycleBase = 0;
    avr_cycle_count_t m_lastCycle = 0;
    ChipWiring m_wiring;
    uint8_t m_ports[CHIP_PORT_COUNT] = {}; /* pin levels as last reported */
    avr_irq_t* m_portIrqs[CHIP_PORT_COUNT] = {};
    bool m_driving = false;  /* the module's read is being put on the pins */
    bool m_selected = false; /* the backpack took the address of this transfer */
    uint8_t m_latch = 0xFF;  /* the backpack's outputs, P0-P7 */
    uint8_t m_moduleOut = 0; /* what the module drives on D7-D0 during a read */
    uint32_t m_busChanges = 0;
    avr_irq_t* m_twiInput = nullptr;
    LcdController m_lcd[2] = {}; /* the second for a 40x4's rows 2 and 3 */
    BusTiming m_timing;
    BoardInputs m_inputs;
    BoardSerial m_serial;
    PinTrace* m_trace = nullptr;
};

#endif
