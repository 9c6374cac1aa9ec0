// Fuzzes the scenario parser with arbitrary files: scenario files come from
// anyone. Whatever the input, the parser either refuses it with a positioned
// fault or hands back steps whose values are all in range; AddressSanitizer
// watches libyaml's events and the parser alike.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "scenario.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

void CheckStep(const Step& step)
{
    Require(step.line >= 1 && step.column >= 1);
    switch (step.kind) {
    case StepKind::Press:
        Require(!step.bytes.empty());
        for (char code : step.bytes)
            Require(code >= KEY_OK && code <= KEY_SWITCH);
        break;
    case StepKind::Tick:
        Require(step.amount >= 1);
        break;
    case StepKind::ExpectLcd:
        Require(step.bytes.size() == LCD_CELLS);
        break;
    case StepKind::ExpectText:
        Require(step.row < LCD_ROWS && !step.bytes.empty() && step.col + step.bytes.size() <= LCD_COLS);
        break;
    case StepKind::Screenshot:
        Require(step.source.size() > 4);
        break;
    case StepKind::Delay:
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
    for (const Step& step : scenario.steps)
        CheckStep(step);
    return 0;
}
