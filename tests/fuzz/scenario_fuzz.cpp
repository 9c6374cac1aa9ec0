// Fuzzes the runner with arbitrary files: scenario files come from anyone.
// Whatever the input, the parser either refuses it with a positioned fault
// or hands back steps whose values are all in range, and those steps then
// run to an outcome; AddressSanitizer watches libyaml, the parser, the run
// and the firmware alike. Runs stay short: files whose ticks would take
// long, and screenshots (which load Qt), are parsed but not run.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <string_view>

#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "scenario.h"
#include "scenario_run.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void CheckStep(const Scenario& scenario, const Step& step)
{
    Require(step.line >= 1 && step.column >= 1);
    /* The accessors trust these; nothing past here reads out of place. */
    Require(uint64_t{step.text.at} + step.text.size <= scenario.texts.size());
    Require(step.name <= scenario.stepNames.size());
    const std::string_view bytes = scenario.Bytes(step);
    switch (step.kind) {
    case StepKind::Press:
        Require(!bytes.empty());
        for (char code : bytes)
            Require(code >= KEY_OK && code <= KEY_SWITCH);
        break;
    case StepKind::Tick:
        Require(step.amount >= 1);
        break;
    case StepKind::ExpectLcd:
        Require(bytes.size() == LCD_CELLS);
        break;
    case StepKind::ExpectText:
        Require(step.row < LCD_ROWS && !bytes.empty() && step.col + bytes.size() <= LCD_COLS);
        break;
    case StepKind::Screenshot:
        Require(scenario.Source(step).size() > 4);
        break;
    case StepKind::Delay:
        Require(!scenario.Source(step).empty());
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    Scenario scenario;
    ScenarioFault fault;
    if (!ParseScenario(text, scenario, fault)) {
        Require(!fault.message.empty());
        return 0;
    }
    const uint64_t maxTicks = 100000;
    uint64_t ticks = 0;
    bool screenshot = false;
    for (const Step& step : scenario.steps) {
        CheckStep(scenario, step);
        const uint64_t stepTicks = step.kind == StepKind::Tick ? step.amount
            : step.kind == StepKind::Delay                     ? step.amount / 300 + 1
                                                               : 0;
        if (stepTicks > maxTicks - ticks)
            return 0; /* compared before adding: a huge count cannot wrap */
        ticks += stepTicks;
        screenshot = screenshot || step.kind == StepKind::Screenshot;
    }
    if (!screenshot) {
        const RunOutcome outcome = RunScenario(scenario, false);
        Require(outcome == RunOutcome::Passed || outcome == RunOutcome::Failed);
    }
    return 0;
}
