// What a module's pins do too fast for it, watched on every change the chip
// makes to them: an E pulse shorter than the controller's shortest, data or
// RS that changed too short a time before E's falling edge (the setup time)
// or after it (the hold time). On chip time in ns; the first fault is kept
// with its measure, the rest counted.
#ifndef BRELLIX_TOOLS_SIMAVR_BUS_TIMING_H
#define BRELLIX_TOOLS_SIMAVR_BUS_TIMING_H

#include <stdint.h>

class BusTiming {
public:
    enum Kind : uint8_t { NONE = 0, E_SHORT = 1, SETUP = 2, HOLD = 3 };

    /** The pins now: data the bits the module reads (D7-D4 on a 4-bit bus). */
    void Sample(bool rs, bool rw, bool e, uint8_t data, uint64_t ns);

    uint32_t Count() const { return m_count; }
    uint8_t FirstKind() const { return m_kind; }
    uint32_t FirstMeasureNs() const { return m_measure; }
    uint64_t FirstAtNs() const { return m_at; }

private:
    void Fault(uint8_t kind, uint64_t measure, uint64_t ns);

    bool m_rs = false;
    bool m_e = false;
    uint8_t m_data = 0;
    uint64_t m_changedNs = 0; /* the last change of RS or the data */
    uint64_t m_riseNs = 0;    /* E's last rising edge */
    uint64_t m_fallNs = 0;    /* E's last falling edge of a write */
    bool m_fell = false;      /* ... and there was one */
    uint32_t m_count = 0;
    uint8_t m_kind = NONE;
    uint32_t m_measure = 0;
    uint64_t m_at = 0;
};

#endif
