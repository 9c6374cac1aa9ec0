// A scenario's steps on the real clock.
#include "scenario_player.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "my_brellix_dlg.h"
#include "scenario/cell_text.h"
#include "scenario/scenario_run.h"

namespace {

/* Events run back to back before the window gets its event loop back: a
   fast play of a long scenario still repaints and takes a pause. */
constexpr int EVENTS_PER_WAKE = 4096;

} // namespace

CScenarioPlayer::CScenarioPlayer(
    CMyBrellixDlg& dlg, std::shared_ptr<const Scenario> scenario, double speed, bool exitAtEnd)
    : m_dlg(dlg)
    , m_scenario(std::move(scenario))
    , m_speed(speed)
    , m_exitAtEnd(exitAtEnd)
    , m_walker(*m_scenario)
{
    m_pending = m_walker.Next(*this);
    m_dlg.SetClockExternal(true);
    connect(&dlg, &CMyBrellixDlg::clockPaused, this, &CScenarioPlayer::OnPause);
    connect(&dlg, &CMyBrellixDlg::clockStepped, this, &CScenarioPlayer::StepOneTick);
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &CScenarioPlayer::RunDue);
    m_clock.start();
    m_wake.start(0);
}

bool CScenarioPlayer::Key(uint8_t code)
{
    m_dlg.OnKey(code);
    return true;
}

bool CScenarioPlayer::Tick(uint8_t)
{
    m_witness.Ticked();
    m_dlg.OnBlinkTick(); /* the window's phase: it starts where the walk's does */
    return true;
}

bool CScenarioPlayer::Matches(const Step& step)
{
    if (PanelMatches(*m_scenario, step, m_dlg.Panel().m_lcdText))
        return true;
    m_witness.Saw(m_dlg.Panel().m_lcdText);
    return false;
}

bool CScenarioPlayer::StepDone(const Step& step, uint64_t now)
{
    if (step.kind == StepKind::Screenshot && !m_skippedScreenshot) {
        std::printf("%s:%u: take-screenshot is left to %s-run; the window takes none\n",
            OneLine(m_scenario->path).c_str(), step.line, program_invocation_short_name);
        m_skippedScreenshot = true;
    }
    std::string report;
    if (!CheckExpectation(*m_scenario, step, now, m_dlg.Panel().m_lcdText, report)) {
        if (step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText)
            m_witness.AppendTo(report);
        std::fputs(report.c_str(), stdout);
        m_failed = true;
    }
    m_witness.StepEnded(now);
    std::fflush(stdout);
    return true; /* a failed check is told and the play goes on, so every failure shows */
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
    if (!m_paused || Finished())
        return;
    /* what comes before the next tick comes at or before its time; with no
       tick left, the play runs to its end */
    while (!Finished() && m_pending.kind != WalkEvent::TICK)
        RunPending();
    if (!Finished())
        m_base = std::max(m_base, static_cast<double>(m_pending.at));
    RunDue();
}

void CScenarioPlayer::RunPending()
{
    m_walker.Deliver(*this, m_pending);
    m_pending = m_walker.Next(*this);
}

void CScenarioPlayer::RunDue()
{
    const double now = Now();
    for (int run = 0; !Finished() && static_cast<double>(m_pending.at) <= now; ++run) {
        if (run == EVENTS_PER_WAKE && !m_paused) {
            m_wake.start(0);
            return;
        }
        RunPending();
    }
    if (!Finished()) {
        if (m_paused)
            return;
        const double wait = std::ceil((static_cast<double>(m_pending.at) - now) / m_speed);
        m_wake.start(static_cast<int>(std::clamp(wait, 0.0, 3600000.0))); /* a long wait wakes hourly */
        return;
    }
    std::printf("%s %s\n", m_failed ? "FAIL" : "PASS", OneLine(m_scenario->name).c_str());
    std::fflush(stdout);
    m_dlg.SetClockExternal(false); /* the window is the user's again, on its own clock (paused or not) */
    if (m_exitAtEnd)
        m_dlg.close();
}
