// The one step runner: a scenario's steps over a device. It holds and lets
// go of keys, lets the device's time pass, waits for the panel, checks it,
// takes screenshots and tells the observers, so every host and device agree
// on what a step does and when. It asks the device for time one stretch at
// a time, so a host on the real clock (the window) can let each stretch
// pass at its own pace, and a headless one (RunSteps) at once.
#ifndef BRELLIX_SCENARIO_STEP_RUNNER_H
#define BRELLIX_SCENARIO_STEP_RUNNER_H

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "scenario/device.h"
#include "scenario/run_observer.h"
#include "scenario/scenario.h"
#include "scenario/step_checks.h"

struct StepRunnerOptions {
    bool keepGoing = false;  /* a failed check is reported and the run goes on (the window's player) */
    bool screenshots = true; /* take-screenshot steps are taken (the window leaves them to the runner) */
    std::string artifacts;   /* a folder for .actual.png images; empty: beside the golden image */
    bool strict = false;     /* an access dropped as busy or a timing fault fails the scenario at once */
};

class StepRunner {
public:
    /** What the device is to do with its time next: run to `to`, stopping
        at the first change of the panel when untilChange; done when the
        run is over. */
    struct Ask {
        bool done = false;
        bool untilChange = false;
        uint64_t to = 0;
    };

    StepRunner(const Scenario& scenario, Device& device, RunObserver& observer, const StepRunnerOptions& options);

    /** Take the steps up to the next stretch of time (keys, checks,
        screenshots happen here) and ask for it. */
    Ask Next();
    /** The device ran as asked; false: it was lost. */
    void Ran(bool ok);

    /** The run's result so far (whole once Next is done). */
    const RunResult& Result() const { return m_result; }
    /** The step being taken: its index, or the number of steps past the end. */
    uint32_t StepIndex() const { return m_index; }

private:
    enum class Phase : uint8_t { Begin, KeyDown, KeyUp, HoldDown, HoldUp, Turning, Waiting, SerialWaiting, Ran };

    bool KeyEvent(const Step& step, bool down);
    /** Every key of a hold down, or up, together. */
    bool AllKeys(const Step& step, bool down);
    /** The next transition of a turn, and the time to the one after. */
    Ask TurnOnce(const Step& step);
    /** A step the device takes at once (an input's voltage, serial bytes):
        false when it was lost. */
    bool Took(const Step& step, bool ok);
    /** New serial output to the observers. */
    void TellSerial();
    /** Whether the serial output not yet consumed holds the step's text; it
        is consumed up to the text's end if so. */
    bool ConsumeSerial(const Step& step);
    /** What a serial step that failed says. */
    std::string SerialFailure(const Step& step, const std::string& what);
    std::string PinFailure(const Step& step);
    /** The step's keys and time are done: observers of steps hear of it. */
    void StepDone();
    /** The step ends: a failure (outcome Failed or Broken) goes into the
        report, the observers hear of it, the next step begins. */
    void EndStep(const std::string& failure, RunOutcome outcome);
    void Fail(const std::string& report, RunOutcome outcome);
    void Lose(const Step& step);
    /** Under strict: a drop or a timing fault fails the scenario now. */
    void Strictly(const Step& step);
    /** What an expect-no-drops finds; empty when nothing was dropped. */
    std::string NoDropsFailure(const Step& step);
    bool Check(const Step& step, std::string& failure);
    /** A failed wait's panels to the observers of steps. */
    void TellSeen();
    RunOutcome Screenshot(const Step& step, std::string& failure);
    Ask RunFor(uint64_t ns, bool untilChange);
    void Watch();
    void Finish();

    const Scenario& m_scenario;
    Device& m_device;
    RunObserver& m_observer;
    const StepRunnerOptions& m_options;
    const bool m_wantsSteps;
    const bool m_wantsPanels;
    RunResult m_result;
    WaitWitness m_witness;
    uint32_t m_index = 0;
    Phase m_phase = Phase::Begin;
    size_t m_key = 0;        /* a press: the key being pressed */
    uint64_t m_waitEnd = 0;  /* a wait: its timeout, in device time */
    uint64_t m_runTo = 0;    /* a stretch watched change by change, for the panel's observers */
    bool m_watching = false; /* ... is under way */
    bool m_stopped = false;  /* a failure ended the run */
    bool m_finished = false;
    bool m_begun = false;
    PanelView m_lastPanel; /* the panel last told to observers of the panel */
    bool m_toldPanel = false;
    uint32_t m_firstDropStep = UINT32_MAX;
    std::vector<uint32_t> m_image; /* a screenshot's glass */
    size_t m_serialTold = 0;       /* serial bytes the observers have heard */
    size_t m_serialConsumed = 0;   /* serial bytes a serial step has matched */
};

/** Every step of scenario on device, each stretch of time at once. */
RunResult RunSteps(const Scenario& scenario, Device& device, RunObserver& observer, const StepRunnerOptions& options);

/** Where the step runner notes the index of the step it enters (and the
    number of steps once past the last), for another process to read
    should this one never finish; null (the default) for nowhere. */
void NoteStepsIn(std::atomic<uint32_t>* step);

#endif
