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
#include "scenario/scenario_paths.h"

namespace {

/* "golden/p2.png" -> "golden/p2.actual.png"; every screenshot path ends in
   .png, the parser has seen to that. */
std::string ActualImagePath(const std::string& golden)
{
    // Cuts four characters without looking at them, so the path must already be known to end in
    // .png.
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
    // vsnprintf returns the length the whole text would need, not what it stored, so longer text
    // is cut to the 1023 characters in line. A negative result, an error, appends nothing.
    if (length > 0)
        text.append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

/* The frame of a cols x rows panel, a line at a time, and its note. */
void AppendFrame(std::string& text, const uint8_t* cells, uint8_t cols, uint8_t rows)
{
    char line[PANEL_FRAME_WIDE_LINE_MAX];
    // The two extra lines are the frame's upper and lower border: a panel of 2 rows takes 4 lines.
    for (uint8_t i = 0; i < rows + 2; ++i) {
        PanelFrameLineOf(cells, cols, rows, i, line);
        text += line;
        text += '\n';
    }
    char note[PANEL_FRAME_WIDE_NOTE_MAX];
    if (PanelFrameNoteOf(cells, cols, rows, note) != 0)
        text += std::string(note) + "\n";
}

// Both panels are drawn at the same size, so expected must hold cols * rows bytes just as actual
// does.
void AppendFramesSideBySide(
    std::string& text, const uint8_t* expected, const uint8_t* actual, uint8_t cols, uint8_t rows)
{
    std::string heading = "expected";
    // With 16 columns the heading is padded to 20: a frame of 18 and the gap of 2, so "actual"
    // starts right above the second frame.
    heading.resize(cols + 4U, ' '); /* the frame, two spaces */
    text += heading + "actual\n";
    char left[PANEL_FRAME_WIDE_LINE_MAX];
    char right[PANEL_FRAME_WIDE_LINE_MAX];
    for (uint8_t line = 0; line < rows + 2; ++line) {
        PanelFrameLineOf(expected, cols, rows, line, left);
        PanelFrameLineOf(actual, cols, rows, line, right);
        text += std::string(left) + "  " + right + "\n"; /* every frame line is cols + 2 columns */
    }
    char note[PANEL_FRAME_WIDE_NOTE_MAX];
    if (PanelFrameNoteOf(expected, cols, rows, note) != 0)
        text += "expected:" + std::string(note) + "\n";
    if (PanelFrameNoteOf(actual, cols, rows, note) != 0)
        text += "actual:" + std::string(note) + "\n";
}

/* "FILE:LINE: expect-lcd "its name" failed at t=1.500s", a wait adding how
   long it waited, and a newline. */
std::string FailureLine(const Scenario& scenario, const Step& step, uint64_t nowMs)
{
    std::string line = StepPlace(scenario, step) + " failed at t=" + FormatTime(nowMs);
    // For a wait, amount is the timeout in milliseconds, so this prints the limit that ran out,
    // not a measured time.
    if (step.kind == StepKind::WaitLcd || step.kind == StepKind::WaitText)
        line += " after waiting " + FormatTime(step.amount);
    return line + "\n";
}

} // namespace

bool PanelController::operator==(const PanelController& other) const
{
    return displayOn == other.displayOn && std::memcmp(cgram, other.cgram, sizeof cgram) == 0
        && cursorShown == other.cursorShown && cursorCol == other.cursorCol && cursorRow == other.cursorRow
        && underline == other.underline && blink == other.blink;
}

bool PanelView::operator==(const PanelView& other) const
{
    // cols and rows are compared first, so CellCount() is the same for both when memcmp runs;
    // bytes of cells beyond the panel's size do not count. The controller state held in the base
    // class is compared by its own operator.
    return cols == other.cols && rows == other.rows && split == other.split
        && std::memcmp(cells, other.cells, CellCount()) == 0 && glass == other.glass && lit == other.lit
        && PanelController::operator==(other) && second == other.second;
}

std::string StepPlace(const Scenario& scenario, const Step& step)
{
    // The path and the name are cleaned by OneLine because both come from outside and may hold
    // line breaks or control characters.
    std::string place = OneLine(scenario.path) + ":" + std::to_string(step.line) + ": " + CommandOf(step.kind);
    if (!scenario.Name(step).empty())
        place += " \"" + OneLine(scenario.Name(step)) + "\"";
    return place;
}

// True also for a step that checks nothing on the panel, so it can be called for a step of
// whatever kind. The report is appended to, and only on a mismatch.
bool CheckExpectation(
    const Scenario& scenario, const Step& step, uint64_t nowMs, const PanelView& panel, std::string& report)
{
    if (!ChecksPanel(step.kind) || PanelMatches(scenario, step, panel))
        return true;
    const std::string_view expected = scenario.Bytes(step);
    report += FailureLine(scenario, step, nowMs);
    if (step.kind == StepKind::ExpectLcd || step.kind == StepKind::WaitLcd) {
        AppendFramesSideBySide(
            report, reinterpret_cast<const uint8_t*>(expected.data()), panel.cells, panel.cols, panel.rows);
        return false;
    }
    // Cells lie row after row, counted from 0: on 16 columns, row 1 and col 3 start at cell 19. As
    // many cells are quoted as the expected text has, so that text must end within the panel.
    const char* actual = reinterpret_cast<const char*>(panel.cells) + size_t{step.row} * panel.cols + step.col;
    report += "expected " + QuoteCells(expected) + " at row " + std::to_string(step.row) + ", col "
        + std::to_string(step.col) + "\nactual   " + QuoteCells({actual, expected.size()}) + "\n";
    return false;
}

// Keeps the panels met during a wait, each with the time it was first seen. Only the cells decide
// whether a panel is new: a change of cursor, glyph shapes or backlight adds no entry. The size is
// taken from the latest panel, so one wait must stay with one panel size.
void WaitWitness::Saw(const PanelView& panel, uint64_t ns)
{
    m_cols = panel.cols;
    m_rows = panel.rows;
    for (size_t i = 0; i < m_count; ++i)
        if (std::memcmp(m_seen[i].panel.cells, panel.cells, panel.CellCount()) == 0)
            return;
    // When the store is full the earliest panels are kept and the new one is dropped; m_more makes
    // the report say that there were others.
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
    // The stored panels may stay as they are, since entries from m_count on are never read.
    m_count = 0;
    m_more = false;
}

void WaitWitness::AppendTo(std::string& report) const
{
    // One panel gives "(1 distinct panel)" and three give "(3 distinct panels)"; when some were
    // dropped it reads "(the first N distinct panels of more)".
    Appendf(report, "seen while waiting (%s%zu distinct panel%s):\n", m_more ? "the first " : "", m_count,
        m_more             ? "s of more"
            : m_count == 1 ? ""
                           : "s");
    const size_t width = m_cols + 4U; /* a frame and two spaces */
    for (size_t i = 0; i < m_count; ++i) {
        // The division drops the part of a millisecond: 1999999 ns is shown as "t=0.001s".
        std::string at = "t=" + FormatTime(m_seen[i].ns / 1000000);
        // The last time is left unpadded to avoid trailing spaces. The size test matters as well,
        // because resize would cut a time longer than the column.
        if (i + 1 < m_count && at.size() < width)
            at.resize(width, ' ');
        report += at;
    }
    report += '\n';
    char frame[PANEL_FRAME_WIDE_LINE_MAX];
    for (uint8_t line = 0; line < m_rows + 2; ++line) {
        for (size_t i = 0; i < m_count; ++i) {
            PanelFrameLineOf(m_seen[i].panel.cells, m_cols, m_rows, line, frame);
            report += (i == 0 ? "" : "  ") + std::string(frame); /* every frame line is cols + 2 columns */
        }
        report += '\n';
    }
}

// Rebuilds controller state from a recorded panel so that it can be drawn like a live one. glass
// keeps pointers into lcd, so lcd must outlive it; with a single controller the second pointer is
// null.
void PanelGlass(const PanelView& panel, LcdRomTable rom, LcdController (&lcd)[2], LcdGlass& glass)
{
    const LcdGeometry geometry = panel.Geometry();
    glass = {geometry, {&lcd[0], LcdGeometryControllers(geometry) == 2 ? &lcd[1] : nullptr}, panel.lit};
    for (uint8_t c = 0; c < 2; ++c) {
        const PanelController& from = panel.Controller(c);
        LcdController& to = lcd[c];
        // PowerOn has to come first, so that nothing it sets replaces the state copied in below.
        to.PowerOn(rom, 0);
        /* Two lines, no shift: a place is DDRAM 0x40 line + position; a cell
           the module does not drive comes as a space, which draws as nothing. */
        to.m_twoLines = true;
        to.m_displayOn = from.displayOn;
        std::memcpy(to.m_cgram, from.cgram, sizeof to.m_cgram);
        // The recorded underline and blink count only while the cursor is shown, so each is
        // combined with cursorShown.
        to.m_cursorOn = from.cursorShown && from.underline;
        to.m_blinkOn = from.cursorShown && from.blink;
        to.m_addressCgram = false;
        const LcdCellPlace cursor = LcdGeometryPlace(geometry, from.cursorCol, from.cursorRow);
        to.m_address = static_cast<uint8_t>(0x40 * cursor.line + cursor.position);
    }
    for (uint8_t row = 0; row < panel.rows; ++row) {
        for (uint8_t col = 0; col < panel.cols; ++col) {
            // A place on the glass names its controller as well as its line and position, so each
            // cell goes into the memory of the controller that drives it. DdramIndex turns the
            // address into an index, as the second line's addresses start at 0x40.
            const LcdCellPlace place = LcdGeometryPlace(geometry, col, row);
            LcdController& to = lcd[place.controller];
            to.m_ddram[to.DdramIndex(static_cast<uint8_t>(0x40 * place.line + place.position))]
                = panel.cells[row * panel.cols + col];
        }
    }
}

std::string PanelNotes(const PanelView& panel)
{
    // Without a module look there is nothing to add, and callers can append the empty result as it
    // is.
    if (!panel.glass)
        return {};
    std::string notes;
    char part[40];
    for (uint16_t i = 0; i < panel.CellCount(); ++i) {
        // Codes 0x00 to 0x0F show the eight custom glyphs twice over, hence the mask with 7: on 16
        // columns, code 0x0A in cell 18 becomes "r1c02=glyph 2".
        if (panel.cells[i] > 0x0F)
            continue;
        std::snprintf(part, sizeof part, " r%uc%02u=glyph %u", i / panel.cols, i % panel.cols, panel.cells[i] & 7u);
        // Runs before the part is added, so the heading is written once, ahead of the first glyph,
        // and not at all if there is none.
        notes += notes.empty() ? "custom glyphs:" : "";
        notes += part;
    }
    if (!notes.empty())
        notes += '\n';
    for (uint8_t c = 0; c < LcdGeometryControllers(panel.Geometry()); ++c) {
        const PanelController& controller = panel.Controller(c);
        // A cursor that blinks without an underline gets no line here; blinking is mentioned just
        // as an addition to a visible underline.
        if (!controller.cursorShown || !controller.underline)
            continue;
        std::snprintf(part, sizeof part, "cursor at row %u, col %u", controller.cursorRow, controller.cursorCol);
        notes += std::string(part) + (controller.blink ? ", blinking\n" : "\n");
    }
    if (!panel.lit)
        notes += "backlight off\n";
    return notes;
}

std::string TraceStepText(const Scenario& scenario, const StepEnd& end)
{
    std::string text = "t=" + end.at + " " + DescribeStep(scenario, scenario.steps[end.index]) + "\n";
    AppendFrame(text, end.panel.cells, end.panel.cols, end.panel.rows);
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
    // The module's or the file system's reason can contain paths, so it is reduced to one line
    // before it joins the report.
    report += FailureLine(scenario, step, nowMs) + OneLine(error) + "\n";
    // A differing image is a failed check; an image that could not be drawn, read or written says
    // nothing about the panel, so the run counts as Broken.
    return shot == SHOT_DIFFERS ? RunOutcome::Failed : RunOutcome::Broken;
}

std::string ActualImageOf(const Scenario& scenario, const Step& step, const std::string& artifacts)
{
    // For scenario "s/a.yaml", golden "golden/p2.png" and artifacts "out" this gives
    // "out/s/golden/p2.actual.png"; with artifacts empty the image lands beside the golden one.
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
    // A fault in a golden image is reported ahead of one in a save-to, even if the save-to step
    // comes earlier in the scenario.
    for (const Step& step : scenario.steps) {
        if (step.kind != StepKind::Screenshot || !step.compare)
            continue;
        const std::string path = ScenarioRelativePath(scenario, scenario.Source(step));
        struct stat info { };
        // stat follows links, so a link to a regular file will do. The second call is skipped when
        // the first fails, which leaves errno describing the call that went wrong.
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
    // Relative paths start at the scenario's folder, not the current one: "s/a.yaml" with
    // "golden/p2.png" gives "s/golden/p2.png". A scenario path without a folder, such as
    // STDIN_NAME, leaves the path relative to the current folder.
    return (std::filesystem::path(scenario.path).parent_path() / relative).string();
}

namespace {

/* A name as a step writes it: bare when YAML reads it back as that text,
   else quoted. */
std::string KeyWord(std::string_view name)
{
    // An empty name must be quoted, or nothing would stand after the colon. The ranges are plain
    // ASCII, so the locale has no influence.
    bool plain = !name.empty();
    for (const char c : name)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
    return plain ? std::string(name) : QuoteText(name);
}

/* "ok" or "[ok, plus]" */
std::string KeyNames(const Scenario& scenario, std::string_view codes)
{
    std::string text = codes.size() > 1 ? "[" : "";
    // Each byte is a key's code. The cast keeps codes above 127 from turning negative where char
    // is signed.
    for (size_t i = 0; i < codes.size(); ++i)
        text += (i == 0 ? "" : ", ") + KeyWord(scenario.KeyName(static_cast<uint8_t>(codes[i])));
    return text + (codes.size() > 1 ? "]" : "");
}

} // namespace

std::string DescribeStep(const Scenario& scenario, const Step& step)
{
    // What the bytes mean depends on the kind: key codes for press, hold and type, an index into
    // the board's lists for turn and set-voltage, and text or panel cells for the others that use
    // them.
    const std::string_view bytes = scenario.Bytes(step);
    std::string text;
    switch (step.kind) {
    case StepKind::Press:
        text = "press: " + KeyNames(scenario, bytes);
        break;
    case StepKind::Hold:
        text = "hold: {key: " + KeyNames(scenario, bytes) + ", for: " + FormatTime(step.amount) + "}";
        break;
    case StepKind::Type:
        text = "type: ";
        {
            std::string typed;
            for (const char code : bytes)
                typed += scenario.KeyName(static_cast<uint8_t>(code));
            text += QuoteText(typed);
        }
        break;
    case StepKind::Turn:
        // Two numbers share amount for this kind: TurnDetents and TurnEveryMs each take their part
        // out of it.
        text = "turn: {encoder: " + KeyWord(scenario.board.encoders.at(static_cast<uint8_t>(bytes[0])).name)
            + ", detents: " + std::to_string(TurnDetents(step.amount))
            + ", every: " + FormatDuration(TurnEveryMs(step.amount)) + "}";
        break;
    case StepKind::SetVoltage: {
        char volts[16];
        // amount is in millivolts and is shown with three significant digits: 1650 gives "1.65"
        // and 3300 gives "3.3".
        std::snprintf(volts, sizeof volts, "%.3g", static_cast<double>(step.amount) / 1000);
        text = "set-voltage: {input: " + KeyWord(scenario.board.analogs.at(static_cast<uint8_t>(bytes[0])))
            + ", volts: " + volts + "}";
        break;
    }
    case StepKind::WaitSerial:
        text = "wait-serial: {text: " + QuoteText(bytes) + ", timeout: " + FormatDuration(step.amount) + "}";
        break;
    case StepKind::ExpectSerial:
        text = "expect-serial: " + QuoteText(bytes);
        break;
    case StepKind::WriteSerial:
        text = "write-serial: " + QuoteText(bytes);
        break;
    case StepKind::ExpectPin:
        text = "expect-pin: {pin: " + KeyWord(bytes) + ", value: "
            + (step.amount == PIN_LOW         ? "low"
                    : step.amount == PIN_HIGH ? "high"
                                              : "input")
            + "}";
        break;
    case StepKind::Delay:
        // The delay is repeated as the scenario wrote it, not formatted anew from a number.
        text = "delay: " + std::string(scenario.Source(step));
        break;
    case StepKind::Tick:
        text = "tick: " + std::to_string(step.amount);
        break;
    case StepKind::ExpectLcd:
        text = ExpectLcdStep(bytes, scenario.geometry.cols);
        break;
    case StepKind::ExpectText:
        text = "expect-text: {row: " + std::to_string(step.row) + ", col: " + std::to_string(step.col)
            + ", text: " + QuoteCells(bytes) + "}";
        break;
    // sizeof counts the closing null, so one is taken off to skip exactly the 12 characters of the
    // prefix. The text ExpectLcdStep returns must therefore begin with it.
    case StepKind::WaitLcd:
        /* the rows as expect-lcd writes them, after its "expect-lcd: " */
        text = "wait-lcd: {lcd: " + ExpectLcdStep(bytes, scenario.geometry.cols).substr(sizeof "expect-lcd: " - 1)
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
    case StepKind::ExpectBacklight:
        text = std::string("expect-backlight: ") + (step.amount != 0 ? "on" : "off");
        break;
    case StepKind::ExpectNoDrops:
        text = "expect-no-drops: true";
        break;
    }
    // The name follows as a YAML comment, so it does not change the step if the line is pasted
    // into a scenario.
    if (!scenario.Name(step).empty())
        text += "  # " + OneLine(scenario.Name(step));
    return text;
}

std::string FormatTime(uint64_t ms)
{
    char text[32];
    // The padding to three digits is needed for the value to be right: 1005 ms is "1.005s", not
    // "1.5s". Minutes are not split off, so 61005 ms is "61.005s".
    std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64 "s", ms / 1000, ms % 1000);
    return text;
}

std::string FormatChipTime(uint64_t ns)
{
    // Rounds to the nearest microsecond before splitting off the seconds, so a carry reaches them:
    // 999999500 ns becomes 1000000 us and prints as "1.000000s". 1499 ns gives 1 us and 1500 ns
    // gives 2.
    const uint64_t us = (ns + 500) / 1000;
    char text[40];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%06" PRIu64 "s", us / 1000000, us % 1000000);
    return text;
}
