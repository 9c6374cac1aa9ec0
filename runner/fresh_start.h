// Every scenario file from power-on, whatever the firmware keeps in its own
// globals: the file runs in a child process forked from a runner that has
// not powered the device on, so the child starts with the firmware's globals
// exactly as the program loaded them. A fork of a process that has run the
// firmware copies its globals as they are: anything that must run the
// firmware and then start it afresh does the first run in a child too.
// The child also keeps the firmware from deciding the runner's fate: a
// crash, an exit() or an endless loop in it ends that child only, and a
// runner ended by a signal takes its child with it.
#ifndef BRELLIX_RUNNER_FRESH_START_H
#define BRELLIX_RUNNER_FRESH_START_H

#include <functional>
#include <string>

#include "scenario/scenario.h"
#include "scenario/scenario_run.h"

/** RunScenario in a forked child, with the child's result (and the trace,
    when options.traceText asks for it) handed back through a pipe; what the
    child prints reaches stdout in order. When no child can be started, or it
    does not end normally within options.timeout, the result is Broken with
    deviceLost set, a report naming the scenario's file (and, for the
    timeout, the step) and what happened, and traceText holds what the child
    traced until then. */
RunResult RunScenarioFresh(const Scenario& scenario, const RunOptions& options);

/** What InFreshChild returns for a child that did not end normally, and for
    one stopped at its time limit. */
constexpr int CHILD_LOST = -1;
constexpr int CHILD_TIMED_OUT = -2;

/** body, which runs scenario's steps, in a forked child; what it puts in its
    argument arrives in out, and what it returns is the result. When no
    child can be started, or it does not end normally within timeout
    seconds, returns CHILD_LOST or CHILD_TIMED_OUT with one line in failure, such as "a.yaml: the device
    stopped on signal 11 (Segmentation fault)", and what the child sent
    until then in out. */
int InFreshChild(const Scenario& scenario, double timeout, const std::function<int(std::string&)>& body,
    std::string& out, std::string& failure);

/** In body's child, the pipe to the parent: what is written to it arrives
    in out ahead of what body leaves in its argument, and is kept in out even
    when the child stops dead. -1 outside such a child. */
int ParentPipe();

#endif
