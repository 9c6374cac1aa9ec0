// The runner's virtual clock: whole milliseconds from 0, and the blink ticks
// that fall on it. The one place that decides when a tick falls and which
// phase it carries, for the step walk (running, playing and building event
// lists) and for the parser's bound on a scenario's time.
#ifndef BRELLIX_SCENARIO_VIRTUAL_CLOCK_H
#define BRELLIX_SCENARIO_VIRTUAL_CLOCK_H

#include <cstdint>

class VirtualClock {
public:
    /** Ticks fall at 300 ms, 600 ms, 900 ms, ...; as the window's timer. */
    static constexpr uint64_t BLINK_INTERVAL_MS = 300;

    uint64_t Now() const { return m_now; }

    /** Tick k (k >= 1) falls at TickTime(k); the last at or before ms is
        LastTickBy(ms), 0 for none. */
    static uint64_t TickTime(uint64_t k) { return k * BLINK_INTERVAL_MS; }
    static uint64_t LastTickBy(uint64_t ms) { return ms / BLINK_INTERVAL_MS; }

    /** Dispatch every tick at a time t with now < t <= now + ms, in order,
        then stand at now + ms. onTick(phase) returns false to stop early
        (the clock then stays where it was). */
    template <class OnTick> bool Advance(uint64_t ms, OnTick onTick)
    {
        const uint64_t last = LastTickBy(m_now + ms);
        for (uint64_t k = LastTickBy(m_now) + 1; k <= last; ++k) {
            if (!onTick(PhaseOf(k)))
                return false;
        }
        m_now += ms;
        return true;
    }

    /** Move to the next tick time n times, dispatching each tick. */
    template <class OnTick> bool Ticks(uint64_t n, OnTick onTick)
    {
        uint64_t k = LastTickBy(m_now);
        for (uint64_t i = 0; i < n; ++i) {
            if (!onTick(PhaseOf(++k)))
                return false;
        }
        m_now = TickTime(k);
        return true;
    }

    /** The most virtual time a scenario may take: a year of 366 days, about
        105 million ticks, so that every accepted scenario ends. */
    static constexpr uint64_t SCENARIO_MAX_MS = uint64_t{366} * 24 * 3600 * 1000;

    /** Whether Advance(ms) keeps the clock within SCENARIO_MAX_MS. */
    bool CanAdvance(uint64_t ms) const { return m_now <= SCENARIO_MAX_MS && ms <= SCENARIO_MAX_MS - m_now; }
    /** Whether Ticks(n) keeps the clock within SCENARIO_MAX_MS. */
    bool CanTick(uint64_t n) const
    {
        return m_now <= SCENARIO_MAX_MS && n <= SCENARIO_MAX_MS / BLINK_INTERVAL_MS - m_now / BLINK_INTERVAL_MS;
    }
    /** Where Advance(ms) or Ticks(n) would leave the clock, without a tick. */
    void SkipTo(uint64_t ms) { m_now = ms; }
    uint64_t TimeAfterTicks(uint64_t n) const { return (m_now / BLINK_INTERVAL_MS + n) * BLINK_INTERVAL_MS; }

    /** The k-th tick (k >= 1): the first is off (0), then on, off, ... */
    static uint8_t PhaseOf(uint64_t k) { return static_cast<uint8_t>((k - 1) & 1); }

private:
    uint64_t m_now = 0;
};

#endif
