// One scenario file run in the runner's own process: the fast way to start,
// with no fork. The firmware still cannot decide how the runner ends: if it
// crashes, exits (exit, _exit, abort) or is still running after a short
// budget of real time, the runner starts itself again in the isolated mode,
// where the file runs afresh in a forked child and whatever happened is
// reported as for any file. Exits are caught with a seccomp filter, which
// stays for the rest of the process and its children, so the runner's own
// exits then pass it with a mark.
#ifndef BRELLIX_RUNNER_FAST_START_H
#define BRELLIX_RUNNER_FAST_START_H

#include "scenario/scenario.h"
#include "scenario/scenario_run.h"

/** At the start of main: keeps argv for a restart and, in a runner started
    again in the isolated mode, lets its exits through the filter. */
void PrepareFastStart(char** argv);

/** Whether a run of these files may take the fast path: one scenario file
    (not standard input), a plain run (no trace as it runs, nothing that
    runs it a second time), not the isolated mode, no sanitizer or valgrind. */
bool MayRunInProcess(size_t fileCount, const std::string& path, bool plainRun);

/** RunScenario under the guard. Returns false, having run nothing, when the
    guard cannot be set up; never returns when the firmware misbehaves. */
bool RunScenarioInProcess(const Scenario& scenario, const RunOptions& options, RunResult& result);

/** The end of main: after a guarded run, flushes the streams and ends the
    process at once with status (the runner's work is done; nothing is left
    for exit handlers); otherwise returns status for main to return. */
int EndRun(int status);

#endif
