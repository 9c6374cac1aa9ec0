// What hears of a run, the way a test framework's listeners hear of its
// tests: verdict lines, traces, reports and recordings each observe the
// scenarios, their steps and the panel, and the loop that runs them knows
// none of them. An observer says what it needs beyond a scenario's start and
// end, so a run that nobody watches step by step pays nothing for it.
#ifndef BRELLIX_SCENARIO_RUN_OBSERVER_H
#define BRELLIX_SCENARIO_RUN_OBSERVER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "scenario/device.h"
#include "scenario/scenario.h"

enum class RunOutcome {
    Passed,
    Failed, /* an expectation or a screenshot comparison failed */
    Broken, /* a screenshot could not be taken, read or written, or the device was lost */
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Passed;
    std::string report;      /* of a failed step: "FILE:LINE: ... failed at t=...", then what differs */
    bool deviceLost = false; /* Broken: the device crashed, exited or ran out of time */
    bool timedOut = false;   /* ... ran out of time: a rerun would wait as long again */
    uint64_t ns = 0;         /* the device's time when the run ended */
    std::string at;          /* that time as the device prints it */
    double seconds = 0;      /* real time the scenario took, set by the loop */
};

/** A step as it ended. */
struct StepEnd {
    uint32_t index = 0;  /* in the scenario's steps */
    uint64_t ns = 0;     /* the device's time at its end */
    std::string at;      /* that time as the device prints it, "0.600s" */
    PanelView panel;     /* the panel then */
    std::string failure; /* what the step's failure says in the report; empty when it held */
};

/** A panel a wait saw and did not match, from when it first showed. */
struct SeenPanel {
    uint64_t ns = 0;
    std::string at; /* that time as the device prints it */
    PanelView panel;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;

    /** Whether it hears every step's end (StepEnded), and every change of
        the panel (PanelChanged), which the run then watches for. */
    virtual bool WantsSteps() const { return false; }
    virtual bool WantsPanels() const { return false; }

    /** A file that could not run: unreadable, not a scenario, or a step its
        device cannot take. */
    virtual void FileRefused(const std::string& path, const ScenarioFault& fault) { (void)path, (void)fault; }
    virtual void ScenarioStarted(const Scenario& scenario) { (void)scenario; }
    virtual void StepEnded(const Scenario& scenario, const StepEnd& end) { (void)scenario, (void)end; }
    /** What the step just ended checked did not hold: failure is its part of
        the report. Heard by those that hear of steps. */
    virtual void StepFailed(const Scenario& scenario, uint32_t index, const std::string& failure)
    {
        (void)scenario, (void)index, (void)failure;
    }
    /** A wait that failed, just before its StepFailed: the distinct panels
        it saw while waiting, the first few of them (more: it saw others
        too). Heard by those that hear of steps. */
    virtual void WaitFailed(const Scenario& scenario, uint32_t index, const std::vector<SeenPanel>& seen, bool more)
    {
        (void)scenario, (void)index, (void)seen, (void)more;
    }
    virtual void PanelChanged(const Scenario& scenario, const PanelView& panel, uint64_t ns)
    {
        (void)scenario, (void)panel, (void)ns;
    }
    /** Bytes the firmware sent on its serial port, heard by the device by
        device time ns. Every observer hears them. */
    virtual void SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns)
    {
        (void)scenario, (void)bytes, (void)ns;
    }
    virtual void ScenarioEnded(const Scenario& scenario, const RunResult& result) { (void)scenario, (void)result; }
    /** A file left out by the selection. */
    virtual void ScenarioDeselected(const Scenario& scenario) { (void)scenario; }
    /** After the last file; false when what it had to write could not be
        written (said on stderr), which makes the run's status 2. */
    virtual bool RunEnded() { return true; }
};

/** Observers in the order they were added, heard in that order. */
class RunObservers : public RunObserver {
public:
    void Add(RunObserver& observer) { m_list.push_back(&observer); }

    bool WantsSteps() const override;
    bool WantsPanels() const override;
    void FileRefused(const std::string& path, const ScenarioFault& fault) override;
    void ScenarioStarted(const Scenario& scenario) override;
    void StepEnded(const Scenario& scenario, const StepEnd& end) override;
    void StepFailed(const Scenario& scenario, uint32_t index, const std::string& failure) override;
    void WaitFailed(const Scenario& scenario, uint32_t index, const std::vector<SeenPanel>& seen, bool more) override;
    void PanelChanged(const Scenario& scenario, const PanelView& panel, uint64_t ns) override;
    void SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns) override;
    void ScenarioEnded(const Scenario& scenario, const RunResult& result) override;
    void ScenarioDeselected(const Scenario& scenario) override;
    bool RunEnded() override;

private:
    std::vector<RunObserver*> m_list;
};

#endif
