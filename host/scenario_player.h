// Plays a scenario in the window on the real clock: the runner's step walk
// gives one key press, tick or check at a time, with its virtual time, and
// the player carries it out at that time divided by the speed before asking
// for the next. So a wait sees the window's panel as it changes and ends
// where brellix-run's does, and nothing is laid out ahead, however long the
// scenario. The window's own clock stands still meanwhile, so every tick
// comes from the scenario, with the runner's phases; pausing the window's
// clock pauses the scenario's, and a single tick runs it on to its next tick.
#ifndef BRELLIX_SCENARIO_PLAYER_H
#define BRELLIX_SCENARIO_PLAYER_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <memory>

#include "scenario/scenario.h"
#include "scenario/scenario_run.h"
#include "scenario/step_walk.h"

class CMyBrellixDlg;

class CScenarioPlayer : public QObject, private StepSink {
    Q_OBJECT

public:
    /** Starts at once: dlg must be freshly powered on. speed > 0. */
    CScenarioPlayer(CMyBrellixDlg& dlg, std::shared_ptr<const Scenario> scenario, double speed, bool exitAtEnd);

    const std::string& Path() const { return m_scenario->path; }
    bool Finished() const { return m_pending.kind == WalkEvent::END; }
    /** brellix-run's exit status for what has run: 0 every expectation held,
        1 one failed. */
    int ExitStatus() const { return m_failed ? 1 : 0; }
    /** What is due next, at its virtual time (ms): all the player holds of
        the scenario's future. */
    const WalkEvent& Pending() const { return m_pending; }

private:
    bool Key(uint8_t code) override;
    bool Tick(uint8_t phase) override;
    bool Matches(const Step& step) override;
    bool StepDone(const Step& step, uint64_t now) override;

    /** Virtual time now (ms): it stands while paused. */
    double Now() const;
    void RunDue();
    void OnPause(bool paused);
    void StepOneTick();
    void RunPending();

    CMyBrellixDlg& m_dlg;
    std::shared_ptr<const Scenario> m_scenario;
    double m_speed;
    bool m_exitAtEnd;
    StepWalker m_walker;
    WaitWitness m_witness;
    WalkEvent m_pending{};
    bool m_failed = false;
    bool m_skippedScreenshot = false;
    bool m_paused = false;
    double m_base = 0; /* virtual ms when m_clock last started */
    QElapsedTimer m_clock;
    QTimer m_wake;
};

#endif
