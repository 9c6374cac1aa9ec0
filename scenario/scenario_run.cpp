// A scenario on the device side: keys and ticks go to MenuDispatch exactly
// as the window sends them, and checks read the panel's stored bytes.
#include "scenario/scenario_run.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "module/module_panel.h"
#include "port/panel_frame.h"
#include "port/panel_glyphs.h"
#include "port/pool_warning.h"
#include "port/power_on.h"
#include "scenario/cell_text.h"
#include "scenario/duration.h"
#include "scenario/file_io.h"
#include "scenario/module_notes.h"
#include "scenario/scenario_paths.h"
#include "scenario/screenshot.h"
#include "scenario/step_walk.h"
#include "scenario/virtual_clock.h"

namespace {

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

} // namespace

namespace {

/* "FILE:LINE: expect-lcd "its name" failed at t=1.500s", a wait adding how
   long it waited, and a newline. */
std::string FailureLine(const Scenario& scenario, const Step& step, uint64_t now)
{
    std::string line = OneLine(scenario.path) + ":" + std::to_string(step.line) + ": " + CommandOf(step.kind);
    if (!scenario.Name(step).empty())
        line += " \"" + OneLine(scenario.Name(step)) + "\"";
    line += " failed at t=" + FormatTime(now);
    if (step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText)
        line += " after waiting " + FormatTime(step.amount);
    return line + "\n";
}

/* The firmware from power-on, on a panel that only stores, or on a module
   panel in the module look. */
class DeviceRun : public StepSink {
public:
    DeviceRun(const Scenario& scenario, const RunOptions& options)
        : m_scenario(scenario)
        , m_options(options)
    {
        WarnFirmwareMistakes(program_invocation_short_name, stderr);
        if (options.look == LCD_LOOK_MODULE) {
            ModulePanelInit(&m_module, LcdRomOf(options.rom), nullptr, nullptr);
            g_panelGlyphForward = {ModulePanelForwardGlyph, &m_module};
            m_active = &m_module;
        }
        DevicePowerOn(m_active); /* the store-only panel's m_drawCell stays null */
        std::fflush(stdout);     /* keep stdout and stderr in the order they happened */
        WarnPoolShortfall(program_invocation_short_name, stderr);
    }
    ~DeviceRun() override
    {
        g_pLcdDlg = nullptr;
        if (m_active != &m_module)
            return;
        g_panelGlyphForward = {nullptr, nullptr};
        const LcdBusyDrops& drops = m_module.Controller().m_drops;
        if (drops.count != 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s: warning: %s\n", program_invocation_short_name, BusyDropText(drops).c_str());
        }
    }
    DeviceRun(const DeviceRun&) = delete;
    DeviceRun& operator=(const DeviceRun&) = delete;

    RunResult& Result() { return m_result; }

    bool Key(uint8_t code) override
    {
        DeviceKey(code);
        return true;
    }

    bool Tick(uint8_t phase) override
    {
        (void)phase; /* the walk's ticks run on from power-on, as DeviceTick's */
        m_witness.Ticked();
        DeviceTick();
        return true;
    }

    bool Matches(const Step& step) override
    {
        if (PanelMatches(m_scenario, step, m_active->m_lcdText))
            return true;
        m_witness.Saw(m_active->m_lcdText);
        return false;
    }

    bool StepDone(const Step& step, uint64_t now) override
    {
        if (m_options.trace)
            TraceStep(step, now);
        const bool goOn = Check(step, now);
        StopIfStdoutFailed();
        m_witness.StepEnded(now);
        return goOn;
    }

private:
    void TraceStep(const Step& step, uint64_t now)
    {
        std::string text = "t=" + FormatTime(now) + " " + DescribeStep(m_scenario, step) + "\n";
        s_traceText = &text;
        PanelFramePrint(m_active->m_lcdText, AppendTraceText);
        text += ModuleNotes();
        if (m_options.traceText != nullptr)
            *m_options.traceText += text;
        else if (m_options.traceFd >= 0)
            WriteAll(m_options.traceFd, text); /* as it comes: a device that dies later keeps it */
        else
            WriteStdout(text.data(), static_cast<uint32_t>(text.size()));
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

    /* expect-lcd, expect-text and the waits alike: CheckExpectation tells
       them apart. */
    bool CheckLcd(const Step& step, uint64_t now)
    {
        if (CheckExpectation(m_scenario, step, now, m_active->m_lcdText, m_result.report))
            return true;
        m_result.report += ModuleNotes();
        if (step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText)
            m_witness.AppendTo(m_result.report);
        m_result.outcome = RunOutcome::Failed;
        return false;
    }

    bool CheckText(const Step& step, uint64_t now) { return CheckLcd(step, now); }

    bool Screenshot(const Step& step, uint64_t now)
    {
        ShotPanel panel{m_active->m_lcdText, nullptr};
        if (m_active == &m_module) {
            m_image.resize(static_cast<size_t>(LCD_LOOK_WIDTH) * LCD_LOOK_HEIGHT);
            LcdLookRender(m_module.Controller(), m_module.NowNs(), m_options.scheme, m_image.data(), LCD_LOOK_WIDTH);
            panel.argb = m_image.data();
        }
        return TakeScreenshot(m_scenario, step, now, panel, m_options.artifacts, m_result);
    }

    /* What the module look adds under a framed panel; nothing in the classic. */
    std::string ModuleNotes() const
    {
        return m_active == &m_module ? ModulePanelNotes(m_module.Controller(), m_module.m_lcdText) : std::string();
    }

    const Scenario& m_scenario;
    const RunOptions& m_options;
    LcdPanel m_panel{};
    ModulePanel m_module{};
    LcdPanel* m_active = &m_panel;
    std::vector<uint32_t> m_image; /* the module look's screenshot */
    RunResult m_result;
    WaitWitness m_witness;
};

} // namespace

void WaitWitness::Saw(const uint8_t* cells)
{
    for (size_t i = 0; i < m_count; ++i)
        if (std::memcmp(m_seen[i].cells, cells, LCD_CELLS) == 0)
            return;
    if (m_count == SEEN_MAX) {
        m_more = true;
        return;
    }
    constexpr uint64_t interval = VirtualClock::BLINK_INTERVAL_MS; /* ticks fall on its multiples */
    m_seen[m_count].at = m_ticks == 0 ? m_stepEnd : (m_stepEnd / interval + m_ticks) * interval;
    std::memcpy(m_seen[m_count].cells, cells, LCD_CELLS);
    ++m_count;
}

void WaitWitness::StepEnded(uint64_t now)
{
    m_stepEnd = now;
    m_ticks = 0;
    m_count = 0;
    m_more = false;
}

void WaitWitness::AppendTo(std::string& report) const
{
    Appendf(report, "seen while waiting (%s%zu distinct panel%s):\n", m_more ? "the first " : "", m_count,
        m_more             ? "s of more"
            : m_count == 1 ? ""
                           : "s");
    for (size_t i = 0; i < m_count; ++i)
        Appendf(report, i + 1 < m_count ? "%-20s" : "%s\n", ("t=" + FormatTime(m_seen[i].at)).c_str());
    char frame[PANEL_FRAME_LINE_MAX];
    for (uint8_t line = 0; line < PANEL_FRAME_LINES; ++line) {
        for (size_t i = 0; i < m_count; ++i) {
            PanelFrameLine(m_seen[i].cells, line, frame);
            report += (i == 0 ? "" : "  ") + std::string(frame); /* every frame line is 18 columns */
        }
        report += '\n';
    }
}

RunResult RunScenario(const Scenario& scenario, const RunOptions& options)
{
    DeviceRun run(scenario, options);
    WalkSteps(scenario, run);
    return std::move(run.Result());
}

std::string ArtifactPath(const std::string& artifacts, const std::string& path)
{
    const std::filesystem::path normal = std::filesystem::path(path).lexically_normal();
    std::filesystem::path mirrored(artifacts);
    if (normal.has_root_directory())
        mirrored /= "_root";
    for (const std::filesystem::path& part : normal.relative_path()) {
        const std::string name = part.string();
        if (name == "..")
            mirrored /= "_up";
        else if (name[0] == '_')
            mirrored /= "_" + name; /* names from "_" on are this function's own */
        else if (name != ".")
            mirrored /= part;
    }
    return mirrored.string();
}

std::string TraceArtifactPath(const std::string& artifacts, const std::string& scenarioPath, size_t stdinIndex)
{
    if (scenarioPath != STDIN_NAME)
        return ArtifactPath(artifacts, scenarioPath + ".trace");
    const std::string name = stdinIndex <= 1 ? "_stdin" : "_stdin-" + std::to_string(stdinIndex);
    return (std::filesystem::path(artifacts) / (name + ".trace")).string();
}

void WriteStdout(const char* text, uint32_t len)
{
    std::fwrite(text, 1, len, stdout);
    StopIfStdoutFailed();
}

bool TakeScreenshot(const Scenario& scenario, const Step& step, uint64_t now, const ShotPanel& panel,
    const std::string& artifacts, RunResult& result)
{
    const std::string path = ScenarioRelativePath(scenario, scenario.Source(step));
    std::string error;
    std::string actualPath = ActualImagePath(path);
    if (!artifacts.empty())
        actualPath = ArtifactPath(artifacts, actualPath);
    const int shot
        = step.compare ? CompareScreenshot(panel, path, actualPath, error) : SaveScreenshot(panel, path, error);
    if (shot == SHOT_DONE)
        return true;
    result.report += FailureLine(scenario, step, now) + OneLine(error) + "\n";
    result.outcome = shot == SHOT_DIFFERS ? RunOutcome::Failed : RunOutcome::Broken;
    return false;
}

bool CheckScreenshotFiles(const Scenario& scenario, ScenarioFault& fault)
{
    /* Every golden image first, so that a save-to is checked against all
       of them whatever else is wrong. */
    for (const Step& step : scenario.steps)
        if (step.kind == StepKind::Screenshot && step.compare)
            NoteInputFile(ScenarioRelativePath(scenario, scenario.Source(step)));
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
    for (const Step& step : scenario.steps) {
        std::string error;
        if (step.kind == StepKind::Screenshot && !step.compare
            && !MayWrite(ScenarioRelativePath(scenario, scenario.Source(step)), error)) {
            fault = {step.line, step.column, error};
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
    case StepKind::Hold:
        text = "hold: {key: " + std::string(KeyName(static_cast<uint8_t>(bytes[0])))
            + ", for: " + FormatTime(step.amount) + "}";
        break;
    case StepKind::Delay:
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
    case StepKind::WaitLcd:
        /* the rows as expect-lcd writes them, after its "expect-lcd: " */
        text = "wait-lcd: {lcd: " + ExpectLcdStep(bytes).substr(sizeof "expect-lcd: " - 1)
            + ", timeout: " + FormatDuration(step.amount) + "}";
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

bool CheckExpectation(
    const Scenario& scenario, const Step& step, uint64_t now, const uint8_t* cells, std::string& report)
{
    const bool checks = step.kind == StepKind::ExpectLcd || step.kind == StepKind::ExpectText
        || step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText;
    if (!checks || PanelMatches(scenario, step, cells))
        return true;
    const std::string_view expected = scenario.Bytes(step);
    report += FailureLine(scenario, step, now);
    if (step.kind == StepKind::ExpectLcd || step.kind == StepKind::WaitLcd) {
        AppendFramesSideBySide(report, reinterpret_cast<const uint8_t*>(expected.data()), cells);
        return false;
    }
    const char* actual = reinterpret_cast<const char*>(cells) + size_t{step.row} * LCD_COLS + step.col;
    report += "expected " + QuoteCells(expected) + " at row " + std::to_string(step.row) + ", col "
        + std::to_string(step.col) + "\nactual   " + QuoteCells({actual, expected.size()}) + "\n";
    return false;
}

bool CheckExpectation(const Scenario& scenario, const Step& step, uint64_t now, const uint8_t* cells)
{
    std::string report;
    if (CheckExpectation(scenario, step, now, cells, report))
        return true;
    std::fputs(report.c_str(), stdout);
    return false;
}
