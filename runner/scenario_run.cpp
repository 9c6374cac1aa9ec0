// A scenario on the device side: keys and ticks go to MenuDispatch exactly
// as the window sends them, and checks read the panel's stored bytes.
#include "scenario_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cell_text.h"
#include "file_io.h"
#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "panel_frame.h"
#include "pool_warning.h"
#include "power_on.h"
#include "screenshot.h"
#include "step_walk.h"

namespace {

/* "golden/p2.png" -> "golden/p2.actual.png"; every screenshot path ends in
   .png, the parser has seen to that. */
std::string ActualImagePath(const std::string& golden)
{
    // For "golden/p2.png", 13 characters long, this keeps the first 9, "golden/p2", and so puts
    // the new file in the same folder as the golden one.
    return golden.substr(0, golden.size() - 4) + ".actual.png";
}

// Both pointers must lead to a whole panel of cells. The frames are built line by line because a
// line of each shares one output row.
void PrintFramesSideBySide(const uint8_t* expected, const uint8_t* actual)
{
    // The 20 columns are the 18 of a frame line plus the two spaces between frames, so "actual"
    // stands right above the second frame.
    std::printf("%-20s%s\n", "expected", "actual");
    char left[PANEL_FRAME_LINE_MAX];
    char right[PANEL_FRAME_LINE_MAX];
    for (uint8_t line = 0; line < PANEL_FRAME_LINES; ++line) {
        PanelFrameLine(expected, line, left);
        PanelFrameLine(actual, line, right);
        std::printf("%s  %s\n", left, right); /* every frame line is 18 columns */
    }
    char note[PANEL_FRAME_NOTE_MAX];
    // One buffer serves both notes, as the first is printed before the second call fills it. A
    // result of 0 means there is nothing to print.
    if (PanelFrameNote(expected, note) != 0)
        std::printf("expected:%s\n", note);
    if (PanelFrameNote(actual, note) != 0)
        std::printf("actual:%s\n", note);
}

/* The firmware from power-on, on a panel that only stores. */
class DeviceRun : public StepSink {
public:
    // The scenario is kept by reference and must outlive the run.
    DeviceRun(const Scenario& scenario, bool trace)
        : m_scenario(scenario)
        , m_trace(trace)
    {
        // Members are initialised before this body runs, so the firmware starts on a zeroed panel.
        DevicePowerOn(&m_panel); /* m_drawCell stays null: store only */
        std::fflush(stdout);     /* keep stdout and stderr in the order they happened */
        WarnPoolShortfall(program_invocation_short_name, stderr);
    }
    // The panel is a member and dies with the run, so the global is cleared lest later code reach
    // a destroyed panel through it.
    ~DeviceRun() override { g_pLcdDlg = nullptr; }
    // A copy would clear the global panel pointer in its own destructor while the first run still
    // needed it.
    DeviceRun(const DeviceRun&) = delete;
    DeviceRun& operator=(const DeviceRun&) = delete;

    RunOutcome Outcome() const { return m_outcome; }

    bool Key(uint8_t code) override
    {
        // The menu gets the address of the parameter, which lives only as long as this call. Keys
        // and ticks have no way to fail; only StepDone can return false.
        MenuDispatch(MENU_EVENT_KEY, &code);
        return true;
    }

    bool Tick(uint8_t phase) override
    {
        MenuDispatch(MENU_EVENT_BLINK, &phase);
        return true;
    }

    bool StepDone(const Step& step, uint64_t now) override
    {
        // The trace comes before the check, so a failing step shows its time and panel above its
        // failure message.
        if (m_trace) {
            std::printf("t=%s %s\n", FormatTime(now).c_str(), DescribeStep(m_scenario, step).c_str());
            PanelFramePrint(m_panel.m_lcdText, WriteStdout);
        }
        const bool goOn = Check(step, now);
        // Comes after Check so that it also covers whatever a failed check has just printed.
        StopIfStdoutFailed();
        return goOn;
    }

private:
    bool Check(const Step& step, uint64_t now)
    {
        switch (step.kind) {
        case StepKind::ExpectLcd:
            return CheckLcd(step, now);
        case StepKind::ExpectText:
            return CheckText(step, now);
        case StepKind::Screenshot:
            return Screenshot(step, now);
        // Presses, delays and ticks expect nothing of the panel, so they hold once carried out.
        default:
            return true;
        }
    }

private:
    /* expect-lcd and expect-text alike: CheckExpectation tells them apart. */
    bool CheckLcd(const Step& step, uint64_t now)
    {
        if (CheckExpectation(m_scenario, step, now, m_panel.m_lcdText))
            return true;
        // The false return only says that the step failed. The reason is stored here, where
        // RunScenario reads it after the walk.
        m_outcome = RunOutcome::Failed;
        return false;
    }

    bool CheckText(const Step& step, uint64_t now) { return CheckLcd(step, now); }

    bool Screenshot(const Step& step, uint64_t now)
    {
        const std::string path = ScenarioRelativePath(m_scenario, m_scenario.Source(step));
        std::string error;
        const std::string actualPath = ActualImagePath(path);
        const int result = step.compare ? CompareScreenshot(m_panel.m_lcdText, path, actualPath, error)
                                        : SaveScreenshot(m_panel.m_lcdText, path, error);
        if (result == SHOT_DONE)
            return true;
        FailureLine(step, now, "take-screenshot failed");
        std::printf("%s\n", OneLine(error).c_str());
        // A differing image is a failed expectation. Other results, such as SHOT_ERROR when the
        // module cannot be loaded, say nothing about the firmware and count as Broken.
        m_outcome = result == SHOT_DIFFERS ? RunOutcome::Failed : RunOutcome::Broken;
        return false;
    }

    void FailureLine(const Step& step, uint64_t now, const char* what) const
    {
        std::printf(
            "%s:%" PRIu32 ": %s at t=%s\n", OneLine(m_scenario.path).c_str(), step.line, what, FormatTime(now).c_str());
    }

    const Scenario& m_scenario;
    const bool m_trace;
    LcdPanel m_panel{};
    // Only a failing step changes this, so a scenario without any checks passes.
    RunOutcome m_outcome = RunOutcome::Passed;
};

} // namespace

RunOutcome RunScenario(const Scenario& scenario, bool trace)
{
    // Construction powers the device on, so it must precede the walk. The outcome is copied out
    // before the destructor runs.
    DeviceRun run(scenario, trace);
    WalkSteps(scenario, run);
    return run.Outcome();
}

void WriteStdout(const char* text, uint32_t len)
{
    // The length rules here, so text needs no closing zero. A short write is left to the check on
    // the next line.
    std::fwrite(text, 1, len, stdout);
    StopIfStdoutFailed();
}

bool CheckGoldenImages(const Scenario& scenario, ScenarioFault& fault)
{
    // Stops at the first bad image and fills fault only then. Steps with save-to are skipped,
    // since their file need not exist yet.
    for (const Step& step : scenario.steps) {
        if (step.kind != StepKind::Screenshot || !step.compare)
            continue;
        // Resolved just as the run does it, so the file examined here is the one compared later.
        const std::string path = ScenarioRelativePath(scenario, scenario.Source(step));
        struct stat info { };
        // stat follows symbolic links, so a link to a regular file is accepted. It also fills info
        // for the file type test below.
        if (stat(path.c_str(), &info) != 0 || access(path.c_str(), R_OK) != 0) {
            fault = {step.line, step.column,
                "no golden image " + path + " (" + std::strerror(errno) + "); take it once with save-to"};
            return false;
        }
        /* A FIFO would hold the run forever, a device feed it without end. */
        if (!S_ISREG(info.st_mode)) {
            fault = {step.line, step.column, "the golden image " + path + " is not a regular file"};
            return false;
        }
    }
    return true;
}

std::string ScenarioRelativePath(const Scenario& scenario, std::string_view path)
{
    const std::filesystem::path relative(path);
    if (relative.is_absolute())
        return std::string(path);
    // With the scenario "tests/a" and the path "golden/p2.png" this gives "tests/golden/p2.png". A
    // scenario path without a folder has an empty parent, which leaves the image path as it is.
    return (std::filesystem::path(scenario.path).parent_path() / relative).string();
}

std::string DescribeStep(const Scenario& scenario, const Step& step)
{
    const std::string_view bytes = scenario.Bytes(step);
    std::string text;
    switch (step.kind) {
    case StepKind::Press:
        text = "press: ";
        // Brackets appear only around several keys: one key gives "press: ok", two give "press:
        // [plus, ok]".
        if (bytes.size() > 1)
            text += '[';
        for (size_t i = 0; i < bytes.size(); ++i)
            text += (i == 0 ? "" : ", ") + std::string(KeyName(static_cast<uint8_t>(bytes[i])));
        if (bytes.size() > 1)
            text += ']';
        break;
    case StepKind::Delay:
        // Uses the source text, so the delay reads as it was written and not as a converted
        // number.
        text = "delay: " + std::string(scenario.Source(step));
        break;
    case StepKind::Tick:
        text = "tick: " + std::to_string(step.amount);
        break;
    case StepKind::ExpectLcd:
        text = ExpectLcdStep(bytes);
        break;
    case StepKind::ExpectText:
        text = "expect-text: {row: " + std::to_string(step.row) + ", col: " + std::to_string(step.col)
            + ", text: " + QuoteCells(bytes) + "}";
        break;
    case StepKind::Screenshot:
        text = std::string("take-screenshot: {") + (step.compare ? "compare-with: " : "save-to: ")
            + OneLine(scenario.Source(step)) + "}";
        break;
    }
    if (!scenario.Name(step).empty())
        text += "  # " + OneLine(scenario.Name(step));
    return text;
}

std::string FormatTime(uint64_t ms)
{
    char text[32];
    // The padding keeps the fraction right: 61005 splits into 61 and 5 and prints "61.005s", where
    // a plain 5 would read as half a second. The largest 64-bit value needs 22 characters, so the
    // buffer is ample.
    std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64 "s", ms / 1000, ms % 1000);
    return text;
}

bool CheckExpectation(const Scenario& scenario, const Step& step, uint64_t now, const uint8_t* cells)
{
    // Prints the opening line that both kinds of failure share; the details follow at each call.
    const auto failed = [&](const char* what) {
        std::printf("%s:%" PRIu32 ": %s failed at t=%s\n", OneLine(scenario.path).c_str(), step.line, what,
            FormatTime(now).c_str());
    };
    const std::string_view expected = scenario.Bytes(step);
    if (step.kind == StepKind::ExpectLcd) {
        // Compares the whole panel, so the step must carry at least LCD_CELLS bytes.
        if (std::memcmp(cells, expected.data(), LCD_CELLS) == 0)
            return true;
        failed("expect-lcd");
        PrintFramesSideBySide(reinterpret_cast<const uint8_t*>(expected.data()), cells);
        return false;
    }
    if (step.kind != StepKind::ExpectText)
        return true;
    // Cells lie row after row, so row 1, col 4 is cell LCD_COLS + 4. Row, column and text length
    // together must stay within the panel, because the comparison reads that many cells from here.
    // An empty text matches anywhere.
    const char* actual = reinterpret_cast<const char*>(cells) + size_t{step.row} * LCD_COLS + step.col;
    if (std::memcmp(actual, expected.data(), expected.size()) == 0)
        return true;
    failed("expect-text");
    std::printf("expected %s at row %u, col %u\n", QuoteCells(expected).c_str(), step.row, step.col);
    // Panel cells have no closing zero, so the view is cut to the expected length and the two
    // printed lines cover the same cells.
    std::printf("actual   %s\n", QuoteCells({actual, expected.size()}).c_str());
    return false;
}
