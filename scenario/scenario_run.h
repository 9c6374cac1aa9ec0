// Runs a scenario on the firmware linked in, the firmware's own code, on a
// panel that only stores or, in the module look, on a module panel, driven by
// the virtual clock. Writes to stdout.
#ifndef BRELLIX_SCENARIO_SCENARIO_RUN_H
#define BRELLIX_SCENARIO_SCENARIO_RUN_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "lcd/lcd_panel.h"
#include "module/lcd_look.h"
#include "scenario/scenario.h"
#include "scenario/screenshot.h"

enum class RunOutcome {
    Passed,
    Failed, /* an expectation or a screenshot comparison failed */
    Broken, /* a screenshot could not be taken, read or written */
};

struct RunOptions {
    bool trace = false;               /* the time, the step and the panel after each step */
    std::string* traceText = nullptr; /* the trace goes here instead of stdout */
    int traceFd = -1;                 /* or here, a step at a time, so a crash keeps what came before */
    std::string artifacts;            /* a folder for .actual.png images; empty: beside the golden image */
    double timeout = 60;              /* seconds a forked run may take (RunScenarioFresh) */
    /* The module look runs the firmware on a ModulePanel: screenshots show
       its glass, traces and failures name glyphs and the cursor. */
    LcdLook look = LCD_LOOK_CLASSIC;
    LcdRomChoice rom = LCD_ROM_A00;
    LcdScheme scheme = LCD_SCHEME_YELLOW_GREEN;
};

struct RunResult {
    RunOutcome outcome = RunOutcome::Passed;
    std::string report;      /* of a failed step: "FILE:LINE: ... failed at t=...", then what differs */
    bool deviceLost = false; /* Broken: the device crashed, exited or ran out of time */
    bool timedOut = false;   /* ... ran out of time: a rerun would wait as long again */
};

/** Run scenario from a fresh start: power-on settings, 32 spaces, MenuSetup
    and the clock at 0. A failed step ends the run and is described in the
    result's report. Prints nothing but the trace, and no PASS or FAIL line. */
RunResult RunScenario(const Scenario& scenario, const RunOptions& options);

/** Where path (a file the run writes, named as the run sees it) goes under
    the folder artifacts: the same path below it, so nothing lands outside
    it and no two paths meet. Names from "_" on are its own: ".." is "_up",
    the root of an absolute path "_root", and a name that starts with "_"
    has one more in front. */
std::string ArtifactPath(const std::string& artifacts, const std::string& path);

/** Where a failed scenario's trace goes under artifacts: its file's path
    with ".trace" added ("s/a.yaml.trace"), or for the stdinIndex-th reading
    of standard input "_stdin.trace", then "_stdin-2.trace" and on. */
std::string TraceArtifactPath(const std::string& artifacts, const std::string& scenarioPath, size_t stdinIndex);

/** Check an expect-lcd, expect-text, wait-lcd or wait-text step against the
    32 cells at virtual time now (ms). On a mismatch appends to report what
    was expected and what was found, as a run reports it, and returns false;
    other steps hold. */
bool CheckExpectation(
    const Scenario& scenario, const Step& step, uint64_t now, const uint8_t* cells, std::string& report);

/** The distinct panels a wait saw, with when it first saw each, for the
    report of a wait that fails: the panel at the timeout alone may be a
    blinking field's off phase. A sink tells it of each tick and each step's
    end, and shows it every panel a wait did not match. */
class WaitWitness {
public:
    void Ticked() { ++m_ticks; }
    /** A panel the wait did not match, unless one like it is kept. */
    void Saw(const uint8_t* cells);
    /** After a step's check: the next wait sees its own panels. */
    void StepEnded(uint64_t now);
    /** "seen while waiting (N distinct panels):" and the panels framed side
        by side under their times. */
    void AppendTo(std::string& report) const;

private:
    enum : size_t { SEEN_MAX = 3 };
    struct Seen {
        uint64_t at;
        uint8_t cells[LCD_CELLS];
    };
    Seen m_seen[SEEN_MAX] = {};
    size_t m_count = 0;
    bool m_more = false;
    uint64_t m_stepEnd = 0; /* virtual time at the end of the last step */
    uint64_t m_ticks = 0;   /* ticks since then; a time is worked out only for a panel kept */
};

/** CheckExpectation, printing the report of a mismatch on stdout. */
bool CheckExpectation(const Scenario& scenario, const Step& step, uint64_t now, const uint8_t* cells);

/** Before the scenario runs: every compare-with image must exist (a missing
    golden image is a fault of the scenario, never a silent pass) and becomes
    one of the files the run reads; every save-to image must be one that
    MayWrite allows. */
bool CheckScreenshotFiles(const Scenario& scenario, ScenarioFault& fault);

/** A take-screenshot step of panel at virtual time now (ms): saved, or
    compared with its golden image (the actual image beside it, or under
    artifacts when given). On failure appends the step's failure line and
    the reason to result's report and sets its outcome (Failed for a
    difference, Broken when it could not be done). */
bool TakeScreenshot(const Scenario& scenario, const Step& step, uint64_t now, const ShotPanel& panel,
    const std::string& artifacts, RunResult& result);

/** A screenshot path of the scenario, relative to the scenario's folder. */
std::string ScenarioRelativePath(const Scenario& scenario, std::string_view path);

/** The step of scenario in the words of its file, as "press: [plus, ok]". */
std::string DescribeStep(const Scenario& scenario, const Step& step);

/** Panel text onto stdout, for PanelFramePrint and ReplayEvents. */
void WriteStdout(const char* text, uint32_t len);

/** Virtual time in ms as seconds with three decimals, "0.600s". */
std::string FormatTime(uint64_t ms);

#endif
