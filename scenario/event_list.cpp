// Scenario steps to replay events.
#include "scenario/event_list.h"

#include "port/event_replay.h"
#include "scenario/engine_device.h"
#include "scenario/step_runner.h"

namespace {

/* The device runs while the list is made: how many ticks a wait takes
   depends on when the panel shows what it awaits, so only the firmware can
   say. Everything else leaves the same list without it. */
class EventCollector : public DeviceEventTap {
public:
    explicit EventCollector(std::vector<uint8_t>& events)
        : m_events(events)
    { }

    bool Key(uint8_t code) override { return Add(code); }
    bool Tick() override { return Add(REPLAY_TICK); }
    bool Full() const { return m_full; }

private:
    bool Add(uint8_t event)
    {
        m_full = m_events.size() == EVENT_LIST_MAX;
        if (!m_full)
            m_events.push_back(event);
        return !m_full;
    }

    std::vector<uint8_t>& m_events;
    bool m_full = false;
};

/* The step that filled the list: where the run stopped. */
class StepOfTheEnd : public RunObserver {
public:
    bool WantsSteps() const override { return true; }
    void StepEnded(const Scenario& scenario, const StepEnd& end) override
    {
        (void)scenario;
        m_next = end.index + 1;
    }
    uint32_t Next() const { return m_next; }

private:
    uint32_t m_next = 0;
};

} // namespace

bool BuildEventList(const Scenario& scenario, std::vector<uint8_t>& events, ScenarioFault& fault)
{
    events.clear();
    EventCollector collector(events);
    StepOfTheEnd steps;
    {
        FirmwareDevice device(DeviceLook{}, &collector, true); /* store only, and the board says no warning */
        StepRunnerOptions options;
        options.keepGoing = true; /* a check's outcome leaves no event */
        options.screenshots = false;
        RunSteps(scenario, device, steps, options);
    }
    if (!collector.Full())
        return true;
    const Step& step = scenario.steps[steps.Next()];
    fault = {step.line, step.column,
        "the event list grows past " + std::to_string(EVENT_LIST_MAX) + " events here, more than a replay takes"};
    return false;
}

void PrintEventInitializer(const std::vector<uint8_t>& events, std::FILE* out)
{
    constexpr size_t PER_LINE = 16;
    for (size_t i = 0; i < events.size(); ++i) {
        const bool lineEnd = i % PER_LINE == PER_LINE - 1 || i + 1 == events.size();
        std::fprintf(out, "%u,%s", static_cast<unsigned>(events[i]), lineEnd ? "\n" : " ");
        if (lineEnd && std::ferror(out) != 0)
            return; /* the caller reports it; writing on would only fail again */
    }
}
