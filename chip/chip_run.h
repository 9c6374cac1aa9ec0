// Running a scenario against a real chip firmware (brellix-run --avr): the
// steps on the chip's own time, in a chip host of its own per file. What the
// runner checks before it starts one: the ELF and where the host is.
#ifndef BRELLIX_CHIP_CHIP_RUN_H
#define BRELLIX_CHIP_CHIP_RUN_H

#include <string>

#include "chip/chip_session.h"
#include "scenario/scenario.h"
#include "scenario/scenario_run.h"

/** Whether a chip can take every step of scenario; else fault names the
    first one it cannot (tick). */
bool CheckChipSteps(const Scenario& scenario, ScenarioFault& fault);

/** Run scenario from the chip's power-on: press holds each key 100 ms and
    then lets it go for 100 ms; hold, delay and waits run the chip's time;
    checks compare the codes the module shows; take-screenshot draws the
    module's glass in the module look with run's ROM and colours. A crash, a
    sleep with interrupts off, a reset loop or the --timeout is Broken, with
    the chip's time; accesses the module dropped while busy are warned of
    once. */
RunResult RunChipScenario(const Scenario& scenario, const ChipOptions& options, const RunOptions& run);

#endif
