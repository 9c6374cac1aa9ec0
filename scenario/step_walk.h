// Walks a scenario's steps on the virtual clock and hands what they do to a
// sink. Running a scenario, building its event list and playing it in the
// window all go through here, so none can disagree on when a tick falls or
// where a wait ends.
#ifndef BRELLIX_SCENARIO_STEP_WALK_H
#define BRELLIX_SCENARIO_STEP_WALK_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "lcd/lcd_panel.h"
#include "scenario/scenario.h"
#include "scenario/virtual_clock.h"

class StepSink {
public:
    virtual ~StepSink() = default;
    /** A key press; false stops the walk. */
    virtual bool Key(uint8_t code) = 0;
    /** A blink tick with its phase (0 off, 1 on); false stops the walk. */
    virtual bool Tick(uint8_t phase) = 0;
    /** Whether the panel now shows what a wait step awaits. */
    virtual bool Matches(const Step& step) = 0;
    /** After the step's keys and ticks, at the clock's time in ms: checks
        and screenshots happen here. False stops the walk. */
    virtual bool StepDone(const Step& step, uint64_t now) = 0;
};

/** Whether cells (the panel's 32 bytes) hold what step compares: the whole
    panel for expect-lcd and wait-lcd, a run from (row, col) for the others.
    Inline, with a fixed size for the whole panel: a wait asks after every
    tick, and must cost little beside the tick itself. */
inline bool PanelMatches(const Scenario& scenario, const Step& step, const uint8_t* cells)
{
    const std::string_view expected = scenario.Bytes(step);
    if (step.kind == StepKind::ExpectLcd || step.kind == StepKind::WaitLcd)
        return std::memcmp(cells, expected.data(), LCD_CELLS) == 0;
    return std::memcmp(cells + size_t{step.row} * LCD_COLS + step.col, expected.data(), expected.size()) == 0;
}

/** One thing the walk does, at a virtual time. */
struct WalkEvent {
    enum Kind : uint8_t { KEY, TICK, STEP_DONE, END };
    Kind kind;
    uint8_t code;  /* KEY: the key code; TICK: the phase */
    uint32_t step; /* the step it belongs to; END: the number of steps */
    uint64_t at;   /* virtual ms */
};

/** The walk one event at a time, so a host can do each when its time comes:
    it keeps a few words, whatever virtual time the steps span. A wait step
    asks the sink's Matches before its first tick and after each, on the
    panel as the events so far left it, and ends at the first match with the
    clock at that tick, else at its timeout. */
class StepWalker {
public:
    explicit StepWalker(const Scenario& scenario)
        : m_scenario(scenario)
    { }

    /** The next event; every event before it must have reached the panel
        (Deliver), since a wait asks sink.Matches here. END repeats. */
    WalkEvent Next(StepSink& sink)
    {
        /* inline, for the tick after tick of a long delay or wait; a
           match leaves the wait's end to NextOther, which asks again */
        if (m_begun && m_tick <= m_lastTick && !(m_asksAfter && sink.Matches(m_scenario.steps[m_step])))
            return NextTick();
        return NextOther(sink);
    }

    /** Hand event to sink; false when the sink stops the walk. */
    bool Deliver(StepSink& sink, const WalkEvent& event) const
    {
        if (event.kind == WalkEvent::TICK)
            return sink.Tick(event.code);
        if (event.kind == WalkEvent::KEY)
            return sink.Key(event.code);
        return event.kind != WalkEvent::STEP_DONE || sink.StepDone(m_scenario.steps[event.step], event.at);
    }

private:
    void Begin(const Step& step, StepSink& sink);
    WalkEvent NextOther(StepSink& sink);
    WalkEvent NextTick()
    {
        m_asksAfter = m_waits;
        const uint64_t tick = m_tick++;
        return {WalkEvent::TICK, VirtualClock::PhaseOf(tick), m_step, VirtualClock::TickTime(tick)};
    }

    const Scenario& m_scenario;
    VirtualClock m_clock;
    uint32_t m_step = 0;
    bool m_begun = false;     /* m_step's keys and ticks are under way */
    bool m_waits = false;     /* m_step is a wait */
    bool m_asksAfter = false; /* a wait's tick went out: ask Matches before the next */
    size_t m_key = 0;         /* a press: the next key */
    uint64_t m_tick = 0;      /* the next tick's number (it falls at m_tick * interval) */
    uint64_t m_lastTick = 0;  /* the step's last tick; none left once m_tick passes it */
    uint64_t m_end = 0;       /* where the step leaves the clock */
};

/** Every step of scenario in order, each event straight to sink. Returns
    the index of the step at which the sink stopped the walk, or the number
    of steps when none did. */
size_t WalkSteps(const Scenario& scenario, StepSink& sink);

/** Where WalkSteps notes the index of the step it enters, and the number of
    steps once it is past the last, for another process to read should this
    one never finish; null (the default) for nowhere. */
void NoteStepsIn(std::atomic<uint32_t>* step);

#endif
