// Scenario steps to replay events.
#include "event_list.h"

#include "event_replay.h"
#include "step_walk.h"

namespace {

class EventCollector : public StepSink {
public:
    explicit EventCollector(std::vector<uint8_t>& events)
        : m_events(events)
    { }

    bool Key(uint8_t code) override { return Add(code); }
    bool Tick(uint8_t phase) override
    {
        (void)phase; /* the replay keeps the phase itself, from the same start */
        return Add(REPLAY_TICK);
    }
    bool StepDone(const Step& step, uint64_t now) override
    {
        (void)step;
        (void)now;
        return true;
    }

private:
    bool Add(uint8_t event)
    {
        if (m_events.size() == EVENT_LIST_MAX)
            return false;
        m_events.push_back(event);
        return true;
    }

    std::vector<uint8_t>& m_events;
};

} // namespace

bool BuildEventList(const Scenario& scenario, std::vector<uint8_t>& events, ScenarioFault& fault)
{
    events.clear();
    EventCollector collector(events);
    const size_t stopped = WalkSteps(scenario, collector);
    if (stopped == scenario.steps.size())
        return true;
    const Step& step = scenario.steps[stopped];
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
