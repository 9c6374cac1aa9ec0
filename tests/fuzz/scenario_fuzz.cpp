// Fuzzes the runner with arbitrary files: scenario files come from anyone.
// Whatever the input, the runner either refuses it with a fault, having
// written nothing at all, or hands back steps whose values are all in
// range, and those steps then run to an outcome; AddressSanitizer watches
// libyaml, the parser, the run and the firmware alike. Runs stay short:
// files whose ticks would take long, and screenshots (which load Qt), are
// read but not run.
#include <dirent.h>
#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <string_view>

#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "scenario/scenario.h"
#include "scenario/scenario_run.h"
#include "scenario/step_checks.h"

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
    case StepKind::Hold:
        Require(bytes.size() == 1 && bytes[0] >= KEY_OK && bytes[0] <= KEY_SWITCH && step.amount >= 1);
        break;
    case StepKind::Tick:
        Require(step.amount >= 1);
        break;
    case StepKind::ExpectLcd:
        Require(bytes.size() == LCD_CELLS);
        break;
    case StepKind::WaitLcd:
        Require(bytes.size() == LCD_CELLS && step.amount >= 1);
        break;
    case StepKind::ExpectText:
        Require(step.row < LCD_ROWS && !bytes.empty() && step.col + bytes.size() <= LCD_COLS);
        break;
    case StepKind::WaitText:
        Require(step.row < LCD_ROWS && !bytes.empty() && step.col + bytes.size() <= LCD_COLS && step.amount >= 1);
        break;
    case StepKind::Screenshot:
        Require(scenario.Source(step).size() > 4);
        break;
    case StepKind::Delay:
        Require(!scenario.Source(step).empty());
        break;
    case StepKind::ExpectBacklight:
        Require(step.amount <= 1);
        break;
    case StepKind::ExpectNoDrops:
        break;
    case StepKind::Type:
    case StepKind::Turn:
    case StepKind::SetVoltage:
    case StepKind::WaitSerial:
    case StepKind::ExpectSerial:
    case StepKind::WriteSerial:
    case StepKind::ExpectPin:
        Require(false); /* a chip's board's steps: the engine's refuses them */
        break;
    }
}

/* A folder of the fuzzer's own, where each input is the only file: the
   scenario's relative paths point into it. A plain array, so that it is
   still there when the exit handler removes the folder. */
char g_scratch[] = "/tmp/brellix_scenario_fuzz.XXXXXX";

void RemoveScratchFolder()
{
    unlink((std::string(g_scratch) + "/input.yaml").c_str());
    rmdir(g_scratch);
}

const char* ScratchFolder()
{
    static const bool made = [] {
        Require(mkdtemp(g_scratch) != nullptr);
        std::atexit(RemoveScratchFolder);
        return true;
    }();
    (void)made;
    return g_scratch;
}

/* Whatever is in the folder besides the input itself. */
size_t OtherFiles(const char* folder)
{
    DIR* dir = opendir(folder);
    Require(dir != nullptr);
    size_t others = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        others += name != "." && name != ".." && name != "input.yaml" ? 1 : 0;
    }
    closedir(dir);
    return others;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = std::string(ScratchFolder()) + "/input.yaml";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    Scenario scenario;
    ScenarioFault fault;
    if (!LoadScenario(path, scenario, fault) || !CheckScreenshotFiles(scenario, fault)) {
        Require(!fault.message.empty());
        Require(OtherFiles(ScratchFolder()) == 0); /* refused before anything is written */
        return 0;
    }
    const uint64_t maxTicks = 100000;
    uint64_t ticks = 0;
    bool screenshot = false;
    for (const Step& step : scenario.steps) {
        CheckStep(scenario, step);
        const bool waits = step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText;
        const uint64_t stepTicks = step.kind == StepKind::Tick                     ? step.amount
            : step.kind == StepKind::Delay || step.kind == StepKind::Hold || waits ? step.amount / 300 + 1
                                                                                   : 0;
        if (stepTicks > maxTicks - ticks)
            return 0; /* compared before adding: a huge count cannot wrap */
        ticks += stepTicks;
        screenshot = screenshot || step.kind == StepKind::Screenshot;
    }
    if (!screenshot) {
        const RunOutcome outcome = RunScenario(scenario, RunOptions{}).outcome;
        Require(outcome == RunOutcome::Passed || outcome == RunOutcome::Failed);
    }
    return 0;
}
