// What a step checks and how its failure reads: the panel against what an
// expect or a wait step awaits, the report of a mismatch, the panels a wait
// saw, a screenshot saved or compared, and a step in the words of its file.
// The step runner uses them for every device, the window's player through it.
#ifndef BRELLIX_SCENARIO_STEP_CHECKS_H
#define BRELLIX_SCENARIO_STEP_CHECKS_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "module/lcd_controller.h"
#include "module/lcd_glass.h"
#include "scenario/device.h"
#include "scenario/run_observer.h"
#include "scenario/scenario.h"
#include "scenario/screenshot.h"

/** Whether the panel holds what step compares: the whole panel for
    expect-lcd and wait-lcd, a run from (row, col) for the others. Inline: a
    wait asks after every change, and must cost little beside it. */
inline bool PanelMatches(const Scenario& scenario, const Step& step, const PanelView& panel)
{
    const std::string_view expected = scenario.Bytes(step);
    if (step.kind == StepKind::ExpectLcd || step.kind == StepKind::WaitLcd)
        return std::memcmp(panel.cells, expected.data(), panel.CellCount()) == 0;
    return std::memcmp(panel.cells + size_t{step.row} * panel.cols + step.col, expected.data(), expected.size()) == 0;
}

/** Whether the step checks the panel: an expectation or a wait. */
inline bool ChecksPanel(StepKind kind)
{
    return kind == StepKind::ExpectLcd || kind == StepKind::ExpectText || kind == StepKind::WaitLcd
        || kind == StepKind::WaitText;
}

/** "a.yaml:7: press "its name"": the file, the line, the command and the
    step's name, as a report names a step. */
std::string StepPlace(const Scenario& scenario, const Step& step);

/** Check an expect-lcd, expect-text, wait-lcd or wait-text step against the
    panel at device time nowMs. On a mismatch appends to report what was
    expected and what was found and returns false; other steps hold. */
bool CheckExpectation(
    const Scenario& scenario, const Step& step, uint64_t nowMs, const PanelView& panel, std::string& report);

/** The distinct panels a wait saw, with when it first saw each, for the
    report of a wait that fails: the panel at the timeout alone may be a
    blinking field's off phase. */
class WaitWitness {
public:
    /** A panel the wait did not match at device time ns, unless one like it
        is kept. */
    void Saw(const PanelView& panel, uint64_t ns);
    /** A new wait sees its own panels. */
    void Clear();
    /** "seen while waiting (N distinct panels):" and the panels framed side
        by side under their times. */
    void AppendTo(std::string& report) const;

    /** The panels kept, in the order first seen, and whether others were
        seen beyond them. */
    size_t Count() const { return m_count; }
    const PanelView& PanelAt(size_t i) const { return m_seen[i].panel; }
    uint64_t NsAt(size_t i) const { return m_seen[i].ns; }
    bool More() const { return m_more; }

private:
    enum : size_t { SEEN_MAX = 3 };
    struct Seen {
        uint64_t ns;
        PanelView panel; /* whole, to be drawn again; told apart by its cells */
    };
    Seen m_seen[SEEN_MAX] = {};
    size_t m_count = 0;
    bool m_more = false;
    uint8_t m_cols = LCD_COLS;
    uint8_t m_rows = LCD_ROWS;
};

/** The glyph and cursor notes under a framed panel, for a module's glass:
    "custom glyphs: r0c00=glyph 0 ...", "cursor at row R, col C", "backlight
    off"; empty for the classic panel or when none applies. */
std::string PanelNotes(const PanelView& panel);

/** Controllers whose glass shows what panel shows, with the ROM rom, their
    blink phase counted from time 0, and that glass: LcdLookRenderGlass(glass,
    time, ...) draws it. */
void PanelGlass(const PanelView& panel, LcdRomTable rom, LcdController (&lcd)[2], LcdGlass& glass);

/** A step's end as a trace prints it: "t=0.600s press: ok", the framed
    panel and its notes. */
std::string TraceStepText(const Scenario& scenario, const StepEnd& end);

/** Before the scenario runs: every compare-with image must exist (a missing
    golden image is a fault of the scenario, never a silent pass) and becomes
    one of the files the run reads; every save-to image must be one that
    MayWrite allows. */
bool CheckScreenshotFiles(const Scenario& scenario, ScenarioFault& fault);

/** A take-screenshot step of panel at device time nowMs: saved, or compared
    with its golden image (the actual image beside it, or under artifacts
    when given). On failure appends the step's failure line and the reason to
    report and returns Failed for a difference, Broken when it could not be
    done; Passed when done. */
RunOutcome TakeScreenshot(const Scenario& scenario, const Step& step, uint64_t nowMs, const ShotPanel& panel,
    const std::string& artifacts, std::string& report);

/** Where a failed compare-with step writes what it saw: beside the golden
    image ("x.actual.png"), or under artifacts when given. */
std::string ActualImageOf(const Scenario& scenario, const Step& step, const std::string& artifacts);

/** A screenshot path of the scenario, relative to the scenario's folder. */
std::string ScenarioRelativePath(const Scenario& scenario, std::string_view path);

/** The step of scenario in the words of its file, as "press: [plus, ok]". */
std::string DescribeStep(const Scenario& scenario, const Step& step);

/** Milliseconds as seconds with three decimals, "0.600s". */
std::string FormatTime(uint64_t ms);

/** A chip's time to the microsecond: "0.056176s". */
std::string FormatChipTime(uint64_t ns);

#endif
