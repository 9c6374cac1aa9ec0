// Steps to keys and ticks.
#include "scenario/step_walk.h"

void StepWalker::Begin(const Step& step, StepSink& sink)
{
    const uint64_t now = m_clock.Now();
    m_key = 0;
    m_waits = step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText;
    m_asksAfter = false;
    m_tick = VirtualClock::LastTickBy(now) + 1;
    m_lastTick = m_tick - 1; /* no ticks */
    m_end = now;
    switch (step.kind) {
    case StepKind::Delay:
    case StepKind::Hold: /* an engine firmware takes the key once; the hold is the time after it */
        m_end = now + step.amount;
        m_lastTick = VirtualClock::LastTickBy(m_end);
        break;
    case StepKind::Tick:
        m_end = m_clock.TimeAfterTicks(step.amount);
        m_lastTick = VirtualClock::LastTickBy(m_end);
        break;
    case StepKind::WaitLcd:
    case StepKind::WaitText:
        if (sink.Matches(step))
            break; /* already there: no tick, the clock stays */
        m_end = now + step.amount;
        m_lastTick = VirtualClock::LastTickBy(m_end);
        break;
    default: /* keys come one by one; checks and screenshots are the sink's business */
        break;
    }
}

WalkEvent StepWalker::NextOther(StepSink& sink)
{
    const auto steps = static_cast<uint32_t>(m_scenario.steps.size());
    if (m_step == steps)
        return {WalkEvent::END, 0, steps, m_clock.Now()};
    const Step& step = m_scenario.steps[m_step];
    if (!m_begun) {
        Begin(step, sink);
        m_begun = true;
    }
    if (step.kind == StepKind::Press || step.kind == StepKind::Hold) {
        const std::string_view keys = m_scenario.Bytes(step);
        if (m_key < keys.size())
            return {WalkEvent::KEY, static_cast<uint8_t>(keys[m_key++]), m_step, m_clock.Now()};
    }
    if (m_asksAfter) {
        m_asksAfter = false;
        if (sink.Matches(step)) { /* the wait ends at the tick that brought it */
            m_end = VirtualClock::TickTime(m_tick - 1);
            m_lastTick = m_tick - 1;
        }
    }
    if (m_tick <= m_lastTick)
        return NextTick();
    m_clock.SkipTo(m_end);
    m_begun = false;
    return {WalkEvent::STEP_DONE, 0, m_step++, m_end};
}

namespace {

std::atomic<uint32_t>* s_stepNote = nullptr;

} // namespace

void NoteStepsIn(std::atomic<uint32_t>* step)
{
    s_stepNote = step;
}

size_t WalkSteps(const Scenario& scenario, StepSink& sink)
{
    StepWalker walker(scenario);
    for (;;) {
        const WalkEvent event = walker.Next(sink);
        if (event.kind == WalkEvent::END)
            return scenario.steps.size();
        if (s_stepNote != nullptr) /* where a runner that stops this run says it was */
            s_stepNote->store(event.step, std::memory_order_relaxed);
        if (!walker.Deliver(sink, event))
            return event.step;
    }
}
