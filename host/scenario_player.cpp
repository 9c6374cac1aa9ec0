// A scenario's timeline on the real clock.
#include "scenario_player.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "cell_text.h"
#include "my_brellix_dlg.h"
#include "scenario_run.h"
#include "step_walk.h"
#include "virtual_clock.h"

namespace {

/* Walks the steps as the runner does and notes when each thing happens. */
class TimelineSink : public StepSink {
public:
    explicit TimelineSink(std::vector<CScenarioPlayer::Entry>& timeline)
        : m_timeline(timeline)
    { }

    bool Key(uint8_t code) override
    {
        m_timeline.push_back({m_now, 0, CScenarioPlayer::Entry::KEY, code});
        return true;
    }
    bool Tick(uint8_t) override
    {
        /* ticks fall one interval apart from power-on, the n-th at n * 300 ms */
        m_timeline.push_back({++m_ticks * VirtualClock::BLINK_INTERVAL_MS, 0, CScenarioPlayer::Entry::TICK, 0});
        return true;
    }
    /* The timeline is laid out before the panel shows anything, so a wait
       runs to its timeout and is checked there. */
    bool Matches(const Step&) override { return false; }
    bool StepDone(const Step&, uint64_t now) override
    {
        m_now = now;
        m_timeline.push_back({now, m_step++, CScenarioPlayer::Entry::CHECK, 0});
        return true;
    }

private:
    std::vector<CScenarioPlayer::Entry>& m_timeline;
    uint64_t m_now = 0;
    uint64_t m_ticks = 0;
    uint32_t m_step = 0;
};

} // namespace

CScenarioPlayer::CScenarioPlayer(
    CMyBrellixDlg& dlg, std::shared_ptr<const Scenario> scenario, double speed, bool exitAtEnd)
    : m_dlg(dlg)
    , m_scenario(std::move(scenario))
    , m_speed(speed)
    , m_exitAtEnd(exitAtEnd)
{
    TimelineSink sink(m_timeline);
    WalkSteps(*m_scenario, sink);
    m_dlg.SetClockExternal(true);
    connect(&dlg, &CMyBrellixDlg::clockPaused, this, &CScenarioPlayer::OnPause);
    connect(&dlg, &CMyBrellixDlg::clockStepped, this, &CScenarioPlayer::StepOneTick);
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &CScenarioPlayer::RunDue);
    m_clock.start();
    m_wake.start(0);
}

double CScenarioPlayer::Now() const
{
    return m_paused ? m_base : m_base + static_cast<double>(m_clock.elapsed()) * m_speed;
}

void CScenarioPlayer::OnPause(bool paused)
{
    if (paused == m_paused || Finished())
        return;
    m_base = Now();
    m_paused = paused;
    m_clock.restart();
    if (paused)
        m_wake.stop();
    else
        m_wake.start(0);
}

void CScenarioPlayer::StepOneTick()
{
    const auto tick = std::find_if(m_timeline.begin() + static_cast<std::ptrdiff_t>(m_next), m_timeline.end(),
        [](const Entry& entry) { return entry.kind == Entry::TICK; });
    if (!m_paused || tick == m_timeline.end())
        return;
    m_base = std::max(m_base, static_cast<double>(tick->at));
    RunDue();
}

void CScenarioPlayer::RunDue()
{
    const double now = Now();
    for (; m_next < m_timeline.size() && static_cast<double>(m_timeline[m_next].at) <= now; ++m_next) {
        const Entry& entry = m_timeline[m_next];
        if (entry.kind == Entry::KEY) {
            m_dlg.OnKey(entry.code);
        } else if (entry.kind == Entry::TICK) {
            m_dlg.OnBlinkTick();
        } else {
            const Step& step = m_scenario->steps[entry.step];
            if (step.kind == StepKind::Screenshot && !m_skippedScreenshot) {
                std::printf("%s:%u: take-screenshot is left to %s-run; the window takes none\n",
                    OneLine(m_scenario->path).c_str(), step.line, program_invocation_short_name);
                m_skippedScreenshot = true;
            }
            if (!CheckExpectation(*m_scenario, step, entry.at, m_dlg.m_lcdText))
                m_failed = true;
            std::fflush(stdout);
        }
    }
    if (m_next < m_timeline.size()) {
        if (m_paused)
            return;
        const double wait = std::ceil((static_cast<double>(m_timeline[m_next].at) - now) / m_speed);
        m_wake.start(static_cast<int>(std::clamp(wait, 0.0, 3600000.0))); /* a long wait wakes hourly */
        return;
    }
    std::printf("%s %s\n", m_failed ? "FAIL" : "PASS", OneLine(m_scenario->name).c_str());
    std::fflush(stdout);
    m_dlg.SetClockExternal(false); /* the window is the user's again, on its own clock (paused or not) */
    if (m_exitAtEnd)
        m_dlg.close();
}
