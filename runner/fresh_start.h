// Every scenario file from power-on, whatever the firmware keeps in its own
// globals: the file runs in a child process forked from a runner that has
// not powered the device on, so the child starts with the firmware's globals
// exactly as the program loaded them. A fork of a process that has run the
// firmware copies its globals as they are: anything that must run the
// firmware and then start it afresh does the first run in a child too.
// The child also keeps the firmware from deciding the runner's fate or its
// words: a crash, an exit() or an endless loop in it ends that child only, a
// runner ended by a signal takes its child with it, and what the firmware
// prints on stdout reaches the runner's stdout only as lines marked as its.
#ifndef BRELLIX_RUNNER_FRESH_START_H
#define BRELLIX_RUNNER_FRESH_START_H

#include <functional>
#include <string>
#include <string_view>

#include "scenario/run_observer.h"
#include "scenario/scenario.h"
#include "scenario/scenario_run.h"

/** How a line the firmware printed on stdout starts on the runner's: never
    a verdict, a count or a trace line. */
inline constexpr char DEVICE_STDOUT_MARK[] = "stdout| ";

/** Each line the firmware printed, in the parent, as it arrives. */
using DeviceLines = std::function<void(std::string_view line)>;

/** Print line on stdout behind DEVICE_STDOUT_MARK, as one terminal line. */
void PrintDeviceLine(std::string_view line);

/** RunScenario in a forked child: what the child's steps and panel tell
    observer (as far as it asks) is told to it here as the child goes; the
    firmware's stdout goes to lines (PrintDeviceLine when empty). When no
    child can be started, or it does not end normally within
    options.timeout, the result is Broken with deviceLost set and a report
    naming the scenario's file (and, for the timeout, the step) and what
    happened; observer has heard what the child told until then. */
RunResult RunScenarioFresh(
    const Scenario& scenario, const RunOptions& options, RunObserver& observer, const DeviceLines& lines = {});

/** What InFreshChild returns for a child that did not end normally, and for
    one stopped at its time limit. */
constexpr int CHILD_LOST = -1;
constexpr int CHILD_TIMED_OUT = -2;

/** Each message a child's body sends (SendToParent), in the parent, as it
    arrives. */
using ChildMessages = std::function<void(char tag, std::string_view payload)>;

/** body, which runs scenario's steps, in a forked child; what it puts in its
    argument arrives in out, what it returns is the result, its messages go
    to messages and the firmware's stdout to lines (PrintDeviceLine when
    empty). When no child can be started, or it does not end normally within
    timeout seconds, returns CHILD_LOST or CHILD_TIMED_OUT with one line in
    failure, such as "a.yaml: the device stopped on signal 11
    (Segmentation fault)". */
int InFreshChild(const Scenario& scenario, double timeout, const std::function<int(std::string&)>& body,
    std::string& out, std::string& failure, const ChildMessages& messages = {}, const DeviceLines& lines = {});

/** In body's child: a message to the parent, after what the firmware has
    printed so far. False when it could not be sent. */
bool SendToParent(char tag, std::string_view payload);

#endif
