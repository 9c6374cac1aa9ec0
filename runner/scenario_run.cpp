// A scenario on the device side: keys and ticks go to MenuDispatch exactly
// as the window sends them, and checks read the panel's stored bytes.
#include "scenario_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "cell_text.h"
#include "demo/demo_menu.h"
#include "duration.h"
#include "file_io.h"
#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "panel_frame.h"
#include "screenshot.h"
#include "step_walk.h"

namespace {

std::string_view TrimRight(std::string_view cells)
{
    while (!cells.empty() && cells.back() == ' ')
        cells.remove_suffix(1);
    return cells;
}

/* "golden/p2.png" -> "golden/p2.actual.png"; every screenshot path ends in
   .png, the parser has seen to that. */
std::string ActualImagePath(const std::string& golden)
{
    return golden.substr(0, golden.size() - 4) + ".actual.png";
}

/* printf onto the end of text. */
__attribute__((format(printf, 2, 3))) void Appendf(std::string& text, const char* format, ...)
{
    char line[1024];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (length > 0)
        text.append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

void AppendFramesSideBySide(std::string& text, const uint8_t* expected, const uint8_t* actual)
{
    Appendf(text, "%-20s%s\n", "expected", "actual");
    char left[PANEL_FRAME_LINE_MAX];
    char right[PANEL_FRAME_LINE_MAX];
    for (uint8_t line = 0; line < PANEL_FRAME_LINES; ++line) {
        PanelFrameLine(expected, line, left);
        PanelFrameLine(actual, line, right);
        Appendf(text, "%s  %s\n", left, right); /* every frame line is 18 columns */
    }
    char note[PANEL_FRAME_NOTE_MAX];
    if (PanelFrameNote(expected, note) != 0)
        text += "expected:" + std::string(note) + "\n";
    if (PanelFrameNote(actual, note) != 0)
        text += "actual:" + std::string(note) + "\n";
}

/* Where PanelFramePrint's text goes while a trace is kept in a string. */
std::string* s_traceText = nullptr;

void AppendTraceText(const char* text, uint32_t len)
{
    s_traceText->append(text, len);
}

const char* CommandOf(StepKind kind)
{
    switch (kind) {
    case StepKind::ExpectLcd:
        return "expect-lcd";
    case StepKind::ExpectText:
        return "expect-text";
    case StepKind::WaitLcd:
        return "wait-lcd";
    case StepKind::WaitText:
        return "wait-text";
    case StepKind::Screenshot:
        return "take-screenshot";
    default:
        return "step";
    }
}

/* The demonstration menu from power-on, on a panel that only stores. */
class DeviceRun : public StepSink {
public:
    DeviceRun(const Scenario& scenario, const RunOptions& options)
        : m_scenario(scenario)
        , m_options(options)
    {
        DemoStart(&m_panel); /* m_drawCell stays null: store only */
    }
    ~DeviceRun() override { g_pLcdDlg = nullptr; }
    DeviceRun(const DeviceRun&) = delete;
    DeviceRun& operator=(const DeviceRun&) = delete;

    RunResult& Result() { return m_result; }

    bool Key(uint8_t code) override
    {
        MenuDispatch(MENU_EVENT_KEY, &code);
        return true;
    }

    bool Tick(uint8_t phase) override
    {
        MenuDispatch(MENU_EVENT_BLINK, &phase);
        return true;
    }

    bool Matches(const Step& step) override { return PanelMatches(m_scenario, step, m_panel.m_lcdText); }

    bool StepDone(const Step& step, uint64_t now) override
    {
        if (m_options.trace)
            TraceStep(step, now);
        const bool goOn = Check(step, now);
        StopIfStdoutFailed();
        return goOn;
    }

private:
    void TraceStep(const Step& step, uint64_t now)
    {
        const std::string line = "t=" + FormatTime(now) + " " + DescribeStep(m_scenario, step) + "\n";
        if (m_options.traceText != nullptr) {
            *m_options.traceText += line;
            s_traceText = m_options.traceText;
            PanelFramePrint(m_panel.m_lcdText, AppendTraceText);
        } else {
            WriteStdout(line.data(), static_cast<uint32_t>(line.size()));
            PanelFramePrint(m_panel.m_lcdText, WriteStdout);
        }
    }

    bool Check(const Step& step, uint64_t now)
    {
        switch (step.kind) {
        case StepKind::ExpectLcd:
        case StepKind::WaitLcd:
            return CheckLcd(step, now);
        case StepKind::ExpectText:
        case StepKind::WaitText:
            return CheckText(step, now);
        case StepKind::Screenshot:
            return Screenshot(step, now);
        default:
            return true;
        }
    }

    bool CheckLcd(const Step& step, uint64_t now)
    {
        if (Matches(step))
            return true;
        FailureLine(step, now);
        AppendFramesSideBySide(
            m_result.report, reinterpret_cast<const uint8_t*>(m_scenario.Bytes(step).data()), m_panel.m_lcdText);
        m_result.outcome = RunOutcome::Failed;
        return false;
    }

    bool CheckText(const Step& step, uint64_t now)
    {
        if (Matches(step))
            return true;
        const std::string_view expected = m_scenario.Bytes(step);
        const char* actual = reinterpret_cast<const char*>(m_panel.m_lcdText) + size_t{step.row} * LCD_COLS + step.col;
        FailureLine(step, now);
        m_result.report += "expected " + QuoteCells(expected) + " at row " + std::to_string(step.row) + ", col "
            + std::to_string(step.col) + "\nactual   " + QuoteCells({actual, expected.size()}) + "\n";
        m_result.outcome = RunOutcome::Failed;
        return false;
    }

    bool Screenshot(const Step& step, uint64_t now)
    {
        const std::string path = ScenarioRelativePath(m_scenario, m_scenario.Source(step));
        std::string error;
        std::string actualPath = ActualImagePath(path);
        if (!m_options.artifacts.empty())
            actualPath = ArtifactPath(m_options.artifacts, actualPath);
        const int result = step.compare ? CompareScreenshot(m_panel.m_lcdText, path, actualPath, error)
                                        : SaveScreenshot(m_panel.m_lcdText, path, error);
        if (result == SHOT_DONE)
            return true;
        FailureLine(step, now);
        m_result.report += OneLine(error) + "\n";
        m_result.outcome = result == SHOT_DIFFERS ? RunOutcome::Failed : RunOutcome::Broken;
        return false;
    }

    /* "FILE:LINE: expect-lcd "its name" failed at t=1.500s", a wait adding
       how long it waited. */
    void FailureLine(const Step& step, uint64_t now)
    {
        std::string line = OneLine(m_scenario.path) + ":" + std::to_string(step.line) + ": " + CommandOf(step.kind);
        if (!m_scenario.Name(step).empty())
            line += " \"" + OneLine(m_scenario.Name(step)) + "\"";
        line += " failed at t=" + FormatTime(now);
        if (step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText)
            line += " after waiting " + FormatTime(step.amount);
        m_result.report += line + "\n";
    }

    const Scenario& m_scenario;
    const RunOptions& m_options;
    LcdPanel m_panel{};
    RunResult m_result;
};

} // namespace

RunResult RunScenario(const Scenario& scenario, const RunOptions& options)
{
    DeviceRun run(scenario, options);
    WalkSteps(scenario, run);
    return std::move(run.Result());
}

std::string ArtifactPath(const std::string& artifacts, const std::string& path)
{
    std::filesystem::path mirrored(artifacts);
    for (const std::filesystem::path& part : std::filesystem::path(path).lexically_normal().relative_path()) {
        if (part == "..")
            mirrored /= "__";
        else if (part != ".")
            mirrored /= part;
    }
    return mirrored.string();
}

void WriteStdout(const char* text, uint32_t len)
{
    std::fwrite(text, 1, len, stdout);
    StopIfStdoutFailed();
}

bool CheckGoldenImages(const Scenario& scenario, ScenarioFault& fault)
{
    for (const Step& step : scenario.steps) {
        if (step.kind != StepKind::Screenshot || !step.compare)
            continue;
        const std::string path = ScenarioRelativePath(scenario, scenario.Source(step));
        struct stat info { };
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
    return (std::filesystem::path(scenario.path).parent_path() / relative).string();
}

std::string DescribeStep(const Scenario& scenario, const Step& step)
{
    const std::string_view bytes = scenario.Bytes(step);
    std::string text;
    switch (step.kind) {
    case StepKind::Press:
        text = "press: ";
        if (bytes.size() > 1)
            text += '[';
        for (size_t i = 0; i < bytes.size(); ++i)
            text += (i == 0 ? "" : ", ") + std::string(KeyName(static_cast<uint8_t>(bytes[i])));
        if (bytes.size() > 1)
            text += ']';
        break;
    case StepKind::Delay:
        text = "delay: " + std::string(scenario.Source(step));
        break;
    case StepKind::Tick:
        text = "tick: " + std::to_string(step.amount);
        break;
    case StepKind::ExpectLcd:
        text = "expect-lcd: [" + QuoteCells(TrimRight(bytes.substr(0, LCD_COLS))) + ", "
            + QuoteCells(TrimRight(bytes.substr(LCD_COLS))) + "]";
        break;
    case StepKind::ExpectText:
        text = "expect-text: {row: " + std::to_string(step.row) + ", col: " + std::to_string(step.col)
            + ", text: " + QuoteCells(bytes) + "}";
        break;
    case StepKind::WaitLcd:
        text = "wait-lcd: {lcd: [" + QuoteCells(TrimRight(bytes.substr(0, LCD_COLS))) + ", "
            + QuoteCells(TrimRight(bytes.substr(LCD_COLS))) + "], timeout: " + FormatDuration(step.amount) + "}";
        break;
    case StepKind::WaitText:
        text = "wait-text: {row: " + std::to_string(step.row) + ", col: " + std::to_string(step.col)
            + ", text: " + QuoteCells(bytes) + ", timeout: " + FormatDuration(step.amount) + "}";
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
    std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64 "s", ms / 1000, ms % 1000);
    return text;
}
