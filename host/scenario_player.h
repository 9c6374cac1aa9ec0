// Plays a scenario in the window on the real clock: the runner walks its
// steps on its virtual clock into a timeline of key presses, ticks and
// checks, and the player carries them out at their times divided by the
// speed. The window's own clock stands still meanwhile, so every tick comes
// from the scenario, with the runner's phases; pausing the window's clock
// pauses the scenario's, and a single tick runs it on to its next tick.
#ifndef BRELLIX_SCENARIO_PLAYER_H
#define BRELLIX_SCENARIO_PLAYER_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <vector>

#include "scenario.h"

class CMyBrellixDlg;

class CScenarioPlayer : public QObject {
    Q_OBJECT

public:
    /** Starts at once: dlg must be freshly powered on. speed > 0. */
    CScenarioPlayer(CMyBrellixDlg& dlg, std::shared_ptr<const Scenario> scenario, double speed, bool exitAtEnd);

    const std::string& Path() const { return m_scenario->path; }
    bool Finished() const { return m_next == m_timeline.size(); }
    /** brellix-run's exit status for what has run: 0 every expectation held,
        1 one failed. */
    int ExitStatus() const { return m_failed ? 1 : 0; }

    /** One thing to do at a virtual time (ms). */
    struct Entry {
        enum Kind : uint8_t { KEY, TICK, CHECK };
        uint64_t at;
        uint32_t step; /* CHECK: index into the scenario's steps */
        Kind kind;
        uint8_t code; /* KEY: the key code */
    };

private:
    /** Virtual time now (ms): it stands while paused. */
    double Now() const;
    void RunDue();
    void OnPause(bool paused);
    void StepOneTick();

    CMyBrellixDlg& m_dlg;
    std::shared_ptr<const Scenario> m_scenario;
    double m_speed;
    bool m_exitAtEnd;
    std::vector<Entry> m_timeline;
    size_t m_next = 0;
    bool m_failed = false;
    bool m_skippedScreenshot = false;
    bool m_paused = false;
    double m_base = 0; /* virtual ms when m_clock last started */
    QElapsedTimer m_clock;
    QTimer m_wake;
};

#endif
