// Every scenario file from power-on, whatever the firmware keeps in its own
// globals: the file runs in a child process forked from a runner that has
// not powered the device on, so the child starts with the firmware's globals
// exactly as the program loaded them.
#ifndef BRELLIX_RUNNER_FRESH_START_H
#define BRELLIX_RUNNER_FRESH_START_H

#include "scenario.h"
#include "scenario_run.h"

/** RunScenario in a forked child; its output reaches stdout in order. When no
    child can be started, or it does not end normally, says so on stderr
    naming the scenario's file and returns Broken. */
RunOutcome RunScenarioFresh(const Scenario& scenario, bool trace);

#endif
