// Every scenario file from power-on, whatever the firmware keeps in its own
// globals: the file runs in a child process forked from a runner that has
// not powered the device on, so the child starts with the firmware's globals
// exactly as the program loaded them. A fork of a process that has run the
// firmware copies its globals as they are: anything that must run the
// firmware and then start it afresh does the first run in a child too.
// The child also keeps the firmware from deciding the runner's fate or its
// words: a crash, an exit() or an endless loop in it ends that child only, a
// runner ended by a signal takes its children with it, and what the firmware
// prints on stdout reaches the runner's stdout only as lines marked as its.
// A run may also be recorded, what its child tells kept in order, so that
// several run side by side and are heard one after the other.
#ifndef BRELLIX_RUNNER_FRESH_START_H
#define BRELLIX_RUNNER_FRESH_START_H

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runner/fresh_child.h"
#include "scenario/run_observer.h"
#include "scenario/scenario.h"
#include "scenario/scenario_run.h"

/** How a line the firmware printed on stdout starts on the runner's: never
    a verdict, a count or a trace line. */
inline constexpr char DEVICE_STDOUT_MARK[] = "stdout| ";

/** Print line on stdout behind DEVICE_STDOUT_MARK, as one terminal line. */
void PrintDeviceLine(std::string_view line);

/** A scenario's steps on a device, in the child, told to relay. */
using ScenarioBody = std::function<RunResult(RunObserver& relay)>;

/** RunScenario in a forked child: what the child's steps and panel tell
    observer (as far as it asks) is told to it here as the child goes; the
    firmware's stdout goes to lines (PrintDeviceLine when empty). When no
    child can be started, or it does not end normally within
    options.timeout, the result is Broken with deviceLost set and a report
    naming the scenario's file (and, for the timeout, the step) and what
    happened; observer has heard what the child told until then. */
RunResult RunScenarioFresh(
    const Scenario& scenario, const RunOptions& options, RunObserver& observer, const DeviceLines& lines = {});

/** body, which runs scenario's steps, in a forked child; what it puts in its
    argument arrives in out, what it returns is the result, its messages go
    to messages and the firmware's stdout to lines (PrintDeviceLine when
    empty). When no child can be started, or it does not end normally within
    timeout seconds, returns CHILD_LOST or CHILD_TIMED_OUT with one line in
    failure, such as "a.yaml: the device stopped on signal 11
    (Segmentation fault)". */
int InFreshChild(const Scenario& scenario, double timeout, const std::function<int(std::string&)>& body,
    std::string& out, std::string& failure, const ChildMessages& messages = {}, const DeviceLines& lines = {});

/** A scenario's run in a forked child whose every word is kept in the order
    it came (the steps and panel relayed, the firmware's stdout lines, its
    stderr) with its result, to be told to observers later. */
class RecordedRun {
public:
    /** To run body for scenario, stopped after timeout seconds; steps and
        panels: what the child relays; startsPrograms as for FreshChild. */
    RecordedRun(
        const Scenario& scenario, double timeout, bool steps, bool panels, bool startsPrograms, ScenarioBody body);

    /** Fork its child; false when none could start (then it is done,
        Broken). */
    bool Start();
    /** The child, to read while it runs. */
    FreshChild& Child() { return m_child; }
    /** Reap the child and read its result: the same as RunScenarioFresh's. */
    void Finish();
    bool Done() const { return m_done; }
    /** The result; its seconds are real time from the start to the end. */
    const RunResult& Result() const { return m_result; }
    /** Everything the child told, in order, to observer and lines; what it
        wrote on stderr onto the runner's. */
    void Replay(RunObserver& observer, const DeviceLines& lines) const;

private:
    enum class Kind : uint8_t { Message, Line, Errors };
    struct Word {
        Kind kind;
        char tag;
        std::string bytes;
    };

    const Scenario& m_scenario;
    bool m_steps;
    bool m_panels;
    ScenarioBody m_body;
    std::vector<Word> m_words;
    FreshChild m_child;
    RunResult m_result;
    FreshChild::Clock::time_point m_started;
    bool m_done = false;
};

#endif
