// Runs a scenario on the firmware linked in, the firmware's own code, on a
// panel that only stores, driven by the virtual clock. Writes to stdout.
#ifndef BRELLIX_RUNNER_SCENARIO_RUN_H
#define BRELLIX_RUNNER_SCENARIO_RUN_H

#include <cstdint>
#include <string>
#include <string_view>

#include "scenario.h"

enum class RunOutcome {
    Passed,
    Failed, /* an expectation or a screenshot comparison failed */
    Broken, /* a screenshot could not be taken, read or written */
};

/** Run scenario from power-on (DevicePowerOn: 32 spaces, MenuSetup)
    and the clock at 0. A failed step prints what was expected and what was
    found and ends the run. With trace, prints the time, the step and the
    panel after each step. Prints no PASS or FAIL line. */
RunOutcome RunScenario(const Scenario& scenario, bool trace);

/** Check an expect-lcd or expect-text step against the 32 cells at virtual
    time now (ms). On a mismatch prints what was expected and what was
    found, as a run does, and returns false; other steps hold. */
bool CheckExpectation(const Scenario& scenario, const Step& step, uint64_t now, const uint8_t* cells);

/** Every compare-with image must exist before anything runs: a missing
    golden image is a fault of the scenario, never a silent pass. */
bool CheckGoldenImages(const Scenario& scenario, ScenarioFault& fault);

/** A screenshot path of the scenario, relative to the scenario's folder. */
std::string ScenarioRelativePath(const Scenario& scenario, std::string_view path);

/** The step of scenario in the words of its file, as "press: [plus, ok]". */
std::string DescribeStep(const Scenario& scenario, const Step& step);

/** Panel text onto stdout, for PanelFramePrint and ReplayEvents. */
void WriteStdout(const char* text, uint32_t len);

/** Virtual time in ms as seconds with three decimals, "0.600s". */
std::string FormatTime(uint64_t ms);

#endif
