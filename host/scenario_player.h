// Plays a scenario in the window on the real clock: the step runner takes
// the steps over the window's device (the firmware in the dialog, or a chip
// through its host), and the player lets each stretch of time it asks for
// pass as the real clock runs, times the speed. So a wait sees the panel as
// it changes and ends where brellix-run's does, and nothing is laid out
// ahead, however long the scenario. The window's own clock stands still
// meanwhile, so every tick comes from the scenario, with the runner's
// phases; pausing the window's clock pauses the scenario's, and a single
// tick runs it on to its next tick. A failed check is told and the play goes
// on, so every failure shows.
#ifndef BRELLIX_SCENARIO_PLAYER_H
#define BRELLIX_SCENARIO_PLAYER_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

#include "scenario/device.h"
#include "scenario/run_observer.h"
#include "scenario/scenario.h"
#include "scenario/step_runner.h"

class CMyBrellixDlg;

class CScenarioPlayer : public QObject, private RunObserver {
    Q_OBJECT

public:
    /** Starts at once: device must be at its power-on. speed > 0. */
    CScenarioPlayer(
        CMyBrellixDlg& dlg, Device& device, std::shared_ptr<const Scenario> scenario, double speed, bool exitAtEnd);

    const std::string& Path() const { return m_scenario->path; }
    bool Finished() const { return m_ask.done; }
    /** brellix-run's exit status for what has run: 0 every expectation held,
        1 one failed, 2 the device was lost or a screenshot could not be
        taken. */
    int ExitStatus() const;
    /** The stretch of time asked for now, at its device time (ns): all the
        player holds of the scenario's future. */
    const StepRunner::Ask& Pending() const { return m_ask; }

private:
    bool WantsSteps() const override { return true; }
    void StepEnded(const Scenario& scenario, const StepEnd& end) override;

    /** Device time now (ns): it stands while paused. */
    double Now() const;
    void Wake();
    void OnPause(bool paused);
    void StepOneTick();
    void Advance(uint64_t to);
    void SayNewReport();
    void End();

    CMyBrellixDlg& m_dlg;
    Device& m_device;
    std::shared_ptr<const Scenario> m_scenario;
    double m_speed;
    bool m_exitAtEnd;
    StepRunnerOptions m_options;
    StepRunner m_runner;
    StepRunner::Ask m_ask;
    size_t m_said = 0; /* of the runner's report, said so far */
    bool m_skippedScreenshot = false;
    bool m_paused = false;
    bool m_ended = false;
    double m_base = 0; /* device ns when m_clock last started */
    QElapsedTimer m_clock;
    QTimer m_wake;
};

#endif
