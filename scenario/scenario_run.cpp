// A scenario on the device side: keys and ticks go to MenuDispatch exactly
// as the window sends them, and checks read the panel's stored bytes.
#include "scenario/scenario_run.h"

#include <cstdio>

#include "scenario/file_io.h"
#include "scenario/step_runner.h"

RunResult RunScenario(const Scenario& scenario, const RunOptions& options, RunObserver& observer)
{
    FirmwareDevice device(options.look);
    StepRunnerOptions steps;
    steps.artifacts = options.artifacts;
    return RunSteps(scenario, device, observer, steps);
}

RunResult RunScenario(const Scenario& scenario, const RunOptions& options)
{
    RunObserver nobody;
    return RunScenario(scenario, options, nobody);
}

void WriteStdout(const char* text, uint32_t len)
{
    std::fwrite(text, 1, len, stdout);
    StopIfStdoutFailed();
}
