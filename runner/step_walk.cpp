// Steps to keys and ticks.
#include "step_walk.h"

#include "virtual_clock.h"

namespace {

// Null until NoteStepsIn is called, and then NoteStep does nothing. The pointer is only borrowed,
// so its target has to outlive every walk.
std::atomic<uint32_t>* s_stepNote = nullptr;

void NoteStep(size_t index)
{
    if (s_stepNote != nullptr)
        s_stepNote->store(static_cast<uint32_t>(index), std::memory_order_relaxed);
}

} // namespace

void NoteStepsIn(std::atomic<uint32_t>* step)
{
    s_stepNote = step;
}

size_t WalkSteps(const Scenario& scenario, StepSink& sink)
{
    VirtualClock clock;
    const auto tick = [&sink](uint8_t phase) { return sink.Tick(phase); };
    for (size_t i = 0; i < scenario.steps.size(); ++i) {
        // Noted before the step does anything, so a walk that dies inside step 3 leaves 3 behind.
        NoteStep(i);
        const Step& step = scenario.steps[i];
        bool going = true;
        switch (step.kind) {
        case StepKind::Press: {
            const std::string_view keys = scenario.Bytes(step);
            for (size_t k = 0; going && k < keys.size(); ++k)
                going = sink.Key(static_cast<uint8_t>(keys[k]));
            break;
        }
        case StepKind::Delay:
            going = clock.Advance(step.amount, tick);
            break;
        case StepKind::Tick:
            going = clock.Ticks(step.amount, tick);
            break;
        case StepKind::WaitLcd:
        case StepKind::WaitText:
            // A panel that already matches costs no time. A match and a timeout both go on to
            // StepDone; only Stopped ends the walk.
            if (!sink.Matches(step))
                going = clock.AdvanceUntil(step.amount, tick, [&sink, &step] { return sink.Matches(step); })
                    != VirtualClock::Waited::Stopped;
            break;
        default: /* checks and screenshots: the sink's own business */
            break;
        }
        // The order matters: when a key or tick stopped the walk, StepDone is not called for that
        // step.
        if (!going || !sink.StepDone(step, clock.Now()))
            return i;
    }
    NoteStep(scenario.steps.size());
    return scenario.steps.size();
}
