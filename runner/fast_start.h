// One scenario file run in the runner's own process: the fast way to start,
// with no fork. The firmware still cannot decide how the runner ends or what
// it says: it runs in a thread of its own behind a filter, and if it crashes,
// exits, signals, forks, execs, changes what the process shares (its folder,
// file mask, standard streams), writes to stdout or stderr, or is still
// running after a short budget of real time, the runner starts itself again
// in the isolated mode, where the file runs afresh in a forked child and
// whatever happened is reported as for any file: both ways give one verdict.
#ifndef BRELLIX_RUNNER_FAST_START_H
#define BRELLIX_RUNNER_FAST_START_H

#include <cstddef>
#include <string>

#include "scenario/scenario.h"
#include "scenario/scenario_run.h"

/** At the start of main: keeps argv for a restart. */
void PrepareFastStart(char** argv);

/** Whether a run of these files may take the fast path: one scenario file
    (not standard input), a plain run (nothing that watches it step by step
    or runs it a second time), not the isolated mode, no sanitizer or
    valgrind. */
bool MayRunInProcess(size_t fileCount, const std::string& path, bool plainRun);

/** RunScenario under the guard. Returns false, having run nothing, when the
    guard cannot be set up; never returns when the firmware misbehaves. */
bool RunScenarioInProcess(const Scenario& scenario, const RunOptions& options, RunResult& result);

#endif
