// Checks, their reports, screenshots and steps in words.
#include "scenario/step_checks.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <filesystem>

#include "port/panel_frame.h"
#include "scenario/cell_text.h"
#include "scenario/duration.h"
#include "scenario/file_io.h"
#include "scenario/module_notes.h"
#include "scenario/scenario_paths.h"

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

/* "FILE:LINE: expect-lcd "its name" failed at t=1.500s", a wait adding how
   long it waited, and a newline. */
std::string FailureLine(const Scenario& scenario, const Step& step, uint64_t nowMs)
{
    std::string line = StepPlace(scenario, step) + " failed at t=" + FormatTime(nowMs);
    if (step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText)
        line += " after waiting " + FormatTime(step.amount);
    return line + "\n";
}

/* Where PanelFramePrint's text goes. */
std::string* s_frameText = nullptr;

void AppendFrameText(const char* text, uint32_t len)
{
    s_frameText->append(text, len);
}

} // namespace

bool PanelView::operator==(const PanelView& other) const
{
    return cols == other.cols && rows == other.rows && std::memcmp(cells, other.cells, CellCount()) == 0
        && glass == other.glass && displayOn == other.displayOn && std::memcmp(cgram, other.cgram, sizeof cgram) == 0
        && cursorShown == other.cursorShown && cursorCol == other.cursorCol && cursorRow == other.cursorRow
        && underline == other.underline && blink == other.blink;
}

std::string StepPlace(const Scenario& scenario, const Step& step)
{
    std::string place = OneLine(scenario.path) + ":" + std::to_string(step.line) + ": " + CommandOf(step.kind);
    if (!scenario.Name(step).empty())
        place += " \"" + OneLine(scenario.Name(step)) + "\"";
    return place;
}

bool CheckExpectation(
    const Scenario& scenario, const Step& step, uint64_t nowMs, const PanelView& panel, std::string& report)
{
    if (!ChecksPanel(step.kind) || PanelMatches(scenario, step, panel))
        return true;
    const std::string_view expected = scenario.Bytes(step);
    report += FailureLine(scenario, step, nowMs);
    if (step.kind == StepKind::ExpectLcd || step.kind == StepKind::WaitLcd) {
        AppendFramesSideBySide(report, reinterpret_cast<const uint8_t*>(expected.data()), panel.cells);
        return false;
    }
    const char* actual = reinterpret_cast<const char*>(panel.cells) + size_t{step.row} * panel.cols + step.col;
    report += "expected " + QuoteCells(expected) + " at row " + std::to_string(step.row) + ", col "
        + std::to_string(step.col) + "\nactual   " + QuoteCells({actual, expected.size()}) + "\n";
    return false;
}

void WaitWitness::Saw(const PanelView& panel, uint64_t ns)
{
    for (size_t i = 0; i < m_count; ++i)
        if (std::memcmp(m_seen[i].panel.cells, panel.cells, LCD_CELLS) == 0)
            return;
    if (m_count == SEEN_MAX) {
        m_more = true;
        return;
    }
    m_seen[m_count].ns = ns;
    m_seen[m_count].panel = panel;
    ++m_count;
}

void WaitWitness::Clear()
{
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
        Appendf(report, i + 1 < m_count ? "%-20s" : "%s\n", ("t=" + FormatTime(m_seen[i].ns / 1000000)).c_str());
    char frame[PANEL_FRAME_LINE_MAX];
    for (uint8_t line = 0; line < PANEL_FRAME_LINES; ++line) {
        for (size_t i = 0; i < m_count; ++i) {
            PanelFrameLine(m_seen[i].panel.cells, line, frame);
            report += (i == 0 ? "" : "  ") + std::string(frame); /* every frame line is 18 columns */
        }
        report += '\n';
    }
}

void PanelGlass(const PanelView& panel, LcdRomTable rom, LcdController& lcd)
{
    lcd.PowerOn(rom, 0);
    /* Two lines, no shift: cell (c, r) is DDRAM 0x40 r + c; a row the
       module does not drive comes as spaces, which draw as nothing. */
    lcd.m_twoLines = true;
    lcd.m_displayOn = panel.displayOn;
    for (uint8_t row = 0; row < panel.rows; ++row)
        for (uint8_t col = 0; col < panel.cols; ++col)
            lcd.m_ddram[lcd.DdramIndex(static_cast<uint8_t>(0x40 * row + col))] = panel.cells[row * panel.cols + col];
    std::memcpy(lcd.m_cgram, panel.cgram, sizeof lcd.m_cgram);
    lcd.m_cursorOn = panel.cursorShown && panel.underline;
    lcd.m_blinkOn = panel.cursorShown && panel.blink;
    lcd.m_addressCgram = false;
    lcd.m_address = static_cast<uint8_t>(0x40 * panel.cursorRow + panel.cursorCol);
}

std::string PanelNotes(const PanelView& panel)
{
    if (!panel.glass)
        return {};
    LcdController lcd;
    PanelGlass(panel, nullptr, lcd);
    return ModulePanelNotes(lcd, panel.cells);
}

std::string TraceStepText(const Scenario& scenario, const StepEnd& end)
{
    std::string text = "t=" + end.at + " " + DescribeStep(scenario, scenario.steps[end.index]) + "\n";
    s_frameText = &text;
    PanelFramePrint(end.panel.cells, AppendFrameText);
    s_frameText = nullptr;
    return text + PanelNotes(end.panel);
}

RunOutcome TakeScreenshot(const Scenario& scenario, const Step& step, uint64_t nowMs, const ShotPanel& panel,
    const std::string& artifacts, std::string& report)
{
    const std::string path = ScenarioRelativePath(scenario, scenario.Source(step));
    std::string error;
    const std::string actualPath = ActualImageOf(scenario, step, artifacts);
    const int shot
        = step.compare ? CompareScreenshot(panel, path, actualPath, error) : SaveScreenshot(panel, path, error);
    if (shot == SHOT_DONE)
        return RunOutcome::Passed;
    report += FailureLine(scenario, step, nowMs) + OneLine(error) + "\n";
    return shot == SHOT_DIFFERS ? RunOutcome::Failed : RunOutcome::Broken;
}

std::string ActualImageOf(const Scenario& scenario, const Step& step, const std::string& artifacts)
{
    const std::string actualPath = ActualImagePath(ScenarioRelativePath(scenario, scenario.Source(step)));
    return artifacts.empty() ? actualPath : ArtifactPath(artifacts, actualPath);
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

std::string FormatChipTime(uint64_t ns)
{
    const uint64_t us = (ns + 500) / 1000;
    char text[40];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%06" PRIu64 "s", us / 1000000, us % 1000000);
    return text;
}
