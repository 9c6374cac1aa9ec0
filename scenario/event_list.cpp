// Scenario steps to replay events.
#include "scenario/event_list.h"

#include "port/event_replay.h"
#include "port/power_on.h"
#include "scenario/step_walk.h"

namespace {

/* The device runs while the list is made: how many ticks a wait takes
   depends on when the panel shows what it awaits, so only the firmware can
   say. Everything else leaves the same list without it. */
class EventCollector : public StepSink {
public:
    EventCollector(const Scenario& scenario, std::vector<uint8_t>& events)
        : m_scenario(scenario)
        , m_events(events)
    {
        DevicePowerOn(&m_panel); /* m_drawCell stays null: store only */
    }
    ~EventCollector() override { g_pLcdDlg = nullptr; }
    EventCollector(const EventCollector&) = delete;
    EventCollector& operator=(const EventCollector&) = delete;

    bool Key(uint8_t code) override
    {
        DeviceKey(code);
        return Add(code);
    }
    bool Tick(uint8_t phase) override
    {
        (void)phase; /* the walk's ticks run on from power-on, as DeviceTick's */
        DeviceTick();
        return Add(REPLAY_TICK);
    }
    bool Matches(const Step& step) override { return PanelMatches(m_scenario, step, m_panel.m_lcdText); }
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

    const Scenario& m_scenario;
    std::vector<uint8_t>& m_events;
    LcdPanel m_panel{};
};

} // namespace

bool BuildEventList(const Scenario& scenario, std::vector<uint8_t>& events, ScenarioFault& fault)
{
    events.clear();
    EventCollector collector(scenario, events);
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
