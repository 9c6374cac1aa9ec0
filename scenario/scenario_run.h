// Runs a scenario on the firmware linked in, the firmware's own code, on a
// panel that only stores or, in the module look, on a module panel, driven by
// the virtual clock: the firmware device under the step runner.
#ifndef BRELLIX_SCENARIO_SCENARIO_RUN_H
#define BRELLIX_SCENARIO_SCENARIO_RUN_H

#include <cstdint>
#include <string>

#include "scenario/engine_device.h"
#include "scenario/run_observer.h"
#include "scenario/scenario.h"

struct RunOptions {
    std::string artifacts; /* a folder for .actual.png images; empty: beside the golden image */
    double timeout = 60;   /* seconds a run in a child may take (RunScenarioFresh) */
    /* The module look runs the firmware on a ModulePanel: screenshots show
       its glass, traces and failures name glyphs and the cursor. */
    DeviceLook look;
};

/** Run scenario from a fresh start: power-on settings, 32 spaces, MenuSetup
    and the clock at 0. A failed step ends the run and is described in the
    result's report. observer hears of the steps and the panel as it asks;
    it is not told of the scenario's start or end. Prints nothing. */
RunResult RunScenario(const Scenario& scenario, const RunOptions& options, RunObserver& observer);
/** The same, unobserved. */
RunResult RunScenario(const Scenario& scenario, const RunOptions& options);

/** Panel text onto stdout, for PanelFramePrint and ReplayEvents. */
void WriteStdout(const char* text, uint32_t len);

#endif
