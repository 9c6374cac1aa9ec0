// A scenario's steps on the real clock.
#include "scenario_player.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "my_brellix_dlg.h"
#include "scenario/cell_text.h"

namespace {

/* Stretches taken back to back before the window gets its event loop back:
   a fast play of a long scenario still repaints and takes a pause. */
constexpr int STRETCHES_PER_WAKE = 4096;
/* How often a device whose time runs on (a chip) is caught up with the real
   clock, so its glass moves as it would. */
constexpr double PACE_MS = 20;
constexpr double NS_PER_MS = 1e6;

} // namespace

CScenarioPlayer::CScenarioPlayer(
    CMyBrellixDlg& dlg, Device& device, std::shared_ptr<const Scenario> scenario, double speed, bool exitAtEnd)
    : m_dlg(dlg)
    , m_device(device)
    , m_scenario(std::move(scenario))
    , m_speed(speed)
    , m_exitAtEnd(exitAtEnd)
    , m_options{true, false, {}}
    , m_runner(*m_scenario, device, *this, m_options)
{
    m_ask = m_runner.Next();
    SayNewReport();
    m_dlg.SetClockExternal(true);
    connect(&dlg, &CMyBrellixDlg::clockPaused, this, &CScenarioPlayer::OnPause);
    connect(&dlg, &CMyBrellixDlg::clockStepped, this, &CScenarioPlayer::StepOneTick);
    m_wake.setSingleShot(true);
    m_wake.setTimerType(Qt::PreciseTimer);
    connect(&m_wake, &QTimer::timeout, this, &CScenarioPlayer::Wake);
    m_clock.start();
    m_wake.start(0);
}

int CScenarioPlayer::ExitStatus() const
{
    switch (m_runner.Result().outcome) {
    case RunOutcome::Passed:
        return 0;
    case RunOutcome::Failed:
        return 1;
    case RunOutcome::Broken:
        break;
    }
    return 2;
}

void CScenarioPlayer::StepEnded(const Scenario& scenario, const StepEnd& end)
{
    const Step& step = scenario.steps[end.index];
    if (step.kind == StepKind::Screenshot && !m_skippedScreenshot) {
        std::printf("%s:%u: take-screenshot is left to %s-run; the window takes none\n", OneLine(scenario.path).c_str(),
            step.line, program_invocation_short_name);
        m_skippedScreenshot = true;
    }
}

void CScenarioPlayer::SayNewReport()
{
    const std::string& report = m_runner.Result().report;
    if (report.size() > m_said) {
        std::fputs(report.c_str() + m_said, stdout);
        m_said = report.size();
    }
    std::fflush(stdout);
}

double CScenarioPlayer::Now() const
{
    return m_paused ? m_base : m_base + static_cast<double>(m_clock.nsecsElapsed()) * m_speed;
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
    /* Everything up to the device's next change of its own (the next tick);
       with none left, the play runs to its end. */
    const uint64_t next = m_device.NextChange(UINT64_MAX);
    m_base = next == UINT64_MAX ? HUGE_VAL : std::max(m_base, static_cast<double>(next));
    Wake();
    if (std::isinf(m_base))
        m_base = static_cast<double>(m_device.Now());
}

void CScenarioPlayer::Advance(uint64_t to)
{
    const bool ok = m_device.RunTo(to, m_ask.untilChange);
    /* A stretch that waits for a change goes back to the runner after each
       run, which asks again; a plain one only once it has all passed. */
    if (!ok || m_ask.untilChange || m_device.Now() >= m_ask.to) {
        m_runner.Ran(ok);
        m_ask = m_runner.Next();
        SayNewReport();
    }
}

void CScenarioPlayer::Wake()
{
    for (int run = 0; !Finished(); ++run) {
        if (run == STRETCHES_PER_WAKE && !m_paused) {
            m_wake.start(0);
            return;
        }
        const double now = Now();
        const uint64_t due = m_device.NextChange(m_ask.to);
        /* A device whose time runs on (a chip) is caught up a slice at a
           time on the way to due; nothing changes on the others before it. */
        const bool continuous = due == m_ask.to;
        const bool dueReached = static_cast<double>(due) <= now;
        const auto reached = static_cast<uint64_t>(std::min(now, static_cast<double>(due)));
        const double slice = PACE_MS * NS_PER_MS * m_speed;
        if (dueReached || (continuous && static_cast<double>(reached - std::min(reached, m_device.Now())) >= slice)) {
            Advance(dueReached ? due : reached);
            continue;
        }
        if (m_paused)
            return;
        const double waitMs = (static_cast<double>(due) - now) / m_speed / NS_PER_MS;
        const double sleep = std::ceil(continuous ? std::min(waitMs, PACE_MS) : waitMs);
        m_wake.start(static_cast<int>(std::clamp(sleep, 0.0, 3600000.0))); /* a long wait wakes hourly */
        return;
    }
    End();
}

void CScenarioPlayer::End()
{
    if (m_ended)
        return;
    m_ended = true;
    SayNewReport();
    const RunOutcome outcome = m_runner.Result().outcome;
    const char* verdict = outcome == RunOutcome::Passed ? "PASS" : outcome == RunOutcome::Failed ? "FAIL" : "ERROR";
    std::printf("%s %s\n", verdict, OneLine(m_scenario->name).c_str());
    std::fflush(stdout);
    m_dlg.SetClockExternal(false); /* the window is the user's again, on its own clock (paused or not) */
    if (m_exitAtEnd)
        m_dlg.close();
}
