// The wired signals as a value change dump (IEEE 1364 VCD, as GTKWave and
// PulseView read it) on chip time, 1 ns a unit: every signal the wiring
// claims, named by its role, from one table (WiredSignals). Written into a
// descriptor the host was handed, never a file it opens; flushed before each
// answer, so what the runner reads after one is whole up to that moment.
#ifndef BRELLIX_TOOLS_SIMAVR_PIN_TRACE_H
#define BRELLIX_TOOLS_SIMAVR_PIN_TRACE_H

#include <stdint.h>

#include <string>
#include <vector>

#include <sim_avr.h>

#include "chip/chip_wiring.h"

class ChipBoard;

/** A signal a wiring claims and where the board sees it. */
struct WiredSignal {
    enum Source : uint8_t {
        PIN,      /* a chip pin, as the chip drives it: where = pin */
        EXPANDER, /* a backpack's output: where = its bit, P0-P7 */
        KEY,      /* a key's button (a keypad's too), 0 while held: where = its place among the pressable */
        ENCODER,  /* an encoder's line: where = encoder * 2, + 1 for b */
    };
    Source source;
    uint8_t where;
    std::string name; /* its role: rs, e, d4, backlight, key_ok, knob_a ... */
};

/** The table every trace follows: the module's signals on their pins (or
    on the backpack's outputs), then each key the wiring has (a keypad's by
    its legend), then each encoder's a and b. A part wired later is traced
    by adding its pins here. */
std::vector<WiredSignal> WiredSignals(const ChipWiring& wiring);

class PinTrace {
public:
    /** Follow WiredSignals(wiring) on board's chip into fd: the header, and
        every level at chip time 0. */
    void Start(avr_t* avr, const ChipBoard& board, const ChipWiring& wiring, int fd);
    /** The backpack's outputs were latched. */
    void Expander(uint8_t latch);
    /** A key was held or let go (its place among the pressable). */
    void Key(uint8_t key, bool down);
    /** An encoder's lines are now a and b. */
    void Encoder(uint8_t encoder, bool a, bool b);
    /** Every change so far into the descriptor (where the dump ends is the
        reader's to say: it knows when the run ended). */
    void Flush();

private:
    static void OnPort(struct avr_irq_t* irq, uint32_t value, void* param);
    void Level(size_t signal, bool level);
    void Stamp();

    const ChipBoard* m_board = nullptr;
    int m_fd = -1;
    std::vector<WiredSignal> m_signals;
    std::vector<uint8_t> m_levels;
    avr_irq_t* m_portIrqs[CHIP_PORT_COUNT] = {};
    std::string m_text;     /* not yet written */
    uint64_t m_stampNs = 0; /* the last time written */
    bool m_failed = false;  /* a write failed: the trace stops, the chip does not */
};

#endif
