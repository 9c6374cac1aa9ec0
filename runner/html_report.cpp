// The report's page, a scenario's section at a time.
#include "runner/html_report.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "runner/junit_report.h"
#include "runner/report_page.h"
#include "runner/run_reports.h"
#include "scenario/file_io.h"
#include "scenario/step_checks.h"

namespace {

/* A screenshot larger than this is named, not embedded: the page must stay
   a page. */
constexpr uint64_t IMAGE_MAX = uint64_t{4} << 20;

struct Verdict {
    const char* style; /* the class the filter and the colours go by */
    const char* word;
};

Verdict VerdictOf(RunOutcome outcome)
{
    switch (outcome) {
    case RunOutcome::Passed:
        return {"pass", "PASS"};
    case RunOutcome::Failed:
        return {"fail", "FAIL"};
    case RunOutcome::Broken:
        break;
    }
    return {"error", "ERROR"};
}

/* What a check step expected, as a panel like the one it saw (the expected
   text set into it for a part of a row), and the cells where they differ. */
bool ExpectedPanel(const Scenario& scenario, const Step& step, const PanelView& seen, PanelView& expected,
    std::vector<uint16_t>& differing)
{
    if (!ChecksPanel(step.kind))
        return false;
    expected = seen;
    expected.cursorShown = false;
    const std::string_view bytes = scenario.Bytes(step);
    const bool whole = step.kind == StepKind::ExpectLcd || step.kind == StepKind::WaitLcd;
    const size_t from = whole ? 0 : size_t{step.row} * seen.cols + step.col;
    if (from < seen.CellCount())
        std::memcpy(expected.cells + from, bytes.data(), std::min(bytes.size(), seen.CellCount() - from));
    for (uint16_t i = 0; i < seen.CellCount(); ++i)
        if (expected.cells[i] != seen.cells[i])
            differing.push_back(i);
    return true;
}

std::string Figure(const std::string& caption, const std::string& content)
{
    return "<figure><figcaption>" + caption + "</figcaption>" + content + "</figure>";
}

} // namespace

HtmlReport::HtmlReport(std::string path, const RunGlass& glass, std::string artifacts)
    : m_path(std::move(path))
    , m_glass(glass)
    , m_artifacts(std::move(artifacts))
    , m_start(std::chrono::steady_clock::now())
{ }

void HtmlReport::AddRow(const char* verdict, const std::string& cells)
{
    m_rows += std::string("<tr class=\"v-") + verdict + "\">" + cells + "</tr>\n";
}

void HtmlReport::FileRefused(const std::string& path, const ScenarioFault& fault)
{
    ++m_errors;
    const std::string id = "s" + std::to_string(++m_scenarios);
    const std::string file = MarkupText(path);
    AddRow("error",
        "<td><a href=\"#" + id + "\">" + file + "</a></td><td class=\"file\">" + file
            + "</td><td class=\"verdict\">ERROR</td><td class=\"at\"></td>");
    m_sections += "<details class=\"scenario v-error\" id=\"" + id
        + "\" open><summary><span class=\"verdict\">ERROR</span> <span class=\"file\">" + file
        + "</span></summary>\n<pre class=\"report\">" + MarkupText(FormatFault(path, fault)) + "</pre>\n</details>\n";
}

void HtmlReport::ScenarioStarted(const Scenario& scenario)
{
    (void)scenario;
    m_steps.clear();
    m_serial.clear();
}

void HtmlReport::StepEnded(const Scenario& scenario, const StepEnd& end)
{
    (void)scenario;
    m_steps.push_back({end, {}, {}, false});
}

void HtmlReport::StepFailed(const Scenario& scenario, uint32_t index, const std::string& failure)
{
    (void)scenario;
    if (!m_steps.empty() && m_steps.back().end.index == index)
        m_steps.back().failure = failure;
}

void HtmlReport::WaitFailed(const Scenario& scenario, uint32_t index, const std::vector<SeenPanel>& seen, bool more)
{
    (void)scenario;
    if (!m_steps.empty() && m_steps.back().end.index == index) {
        m_steps.back().seen = seen;
        m_steps.back().seenMore = more;
    }
}

void HtmlReport::SerialReceived(const Scenario& scenario, std::string_view bytes)
{
    (void)scenario;
    m_serial.append(bytes);
}

std::string HtmlReport::ShotImages(const Scenario& scenario, const Step& step, bool failed) const
{
    const auto image = [](const std::string& caption, const std::string& path) {
        std::string png;
        std::string error;
        const std::string name = caption + " " + MarkupText(path);
        if (!ReadRegularFile(path, png, error, IMAGE_MAX))
            return Figure(name + " (" + MarkupText(error) + ")", "");
        return Figure(name, "<img alt=\"" + caption + "\" src=\"" + DataUri("image/png", png) + "\">");
    };
    const std::string path = ScenarioRelativePath(scenario, scenario.Source(step));
    if (!step.compare)
        return image("saved", path);
    std::string images = image("golden", path);
    if (failed)
        images += image("actual", ActualImageOf(scenario, step, m_artifacts));
    return images;
}

std::string HtmlReport::StepRows(const Scenario& scenario, const StepRecord& record)
{
    const StepEnd& end = record.end;
    const Step& step = scenario.steps[end.index];
    const bool failed = !record.failure.empty();
    std::string rows = std::string("<tr class=\"step") + (failed ? " failed" : "") + "\"><td class=\"line\">"
        + std::to_string(step.line) + "</td><td class=\"at\">" + MarkupText(end.at) + "</td><td><code>"
        + MarkupText(DescribeStep(scenario, step)) + "</code>";
    if (failed)
        rows += "<pre class=\"failure\">" + MarkupText(record.failure) + "</pre>";
    rows += "</td><td class=\"panel\">";
    PanelView expected;
    std::vector<uint16_t> differing;
    if (failed && ExpectedPanel(scenario, step, end.panel, expected, differing)) {
        rows += Figure("seen",
                    PanelCanvas(end.panel, m_glass, end.ns, m_glyphs, differing) + "<pre class=\"cells\">"
                        + CellRows(end.panel, differing) + "</pre>")
            + Figure("expected",
                PanelCanvas(expected, m_glass, end.ns, m_glyphs, differing) + "<pre class=\"cells\">"
                    + CellRows(expected, differing) + "</pre>");
    } else {
        rows += PanelCanvas(end.panel, m_glass, end.ns, m_glyphs);
    }
    if (step.kind == StepKind::Screenshot)
        rows += ShotImages(scenario, step, failed);
    rows += "</td></tr>\n";
    if (record.seen.empty())
        return rows;
    rows += "<tr class=\"seen\"><td></td><td></td><td>seen while waiting"
        + std::string(record.seenMore ? ", the first" : "") + "</td><td class=\"panel\">";
    for (const SeenPanel& seen : record.seen)
        rows += Figure("t=" + MarkupText(seen.at), PanelCanvas(seen.panel, m_glass, seen.ns, m_glyphs));
    return rows + "</td></tr>\n";
}

void HtmlReport::ScenarioEnded(const Scenario& scenario, const RunResult& result)
{
    const Verdict verdict = VerdictOf(result.outcome);
    ++(result.outcome == RunOutcome::Passed ? m_passed : result.outcome == RunOutcome::Failed ? m_failed : m_errors);
    const std::string id = "s" + std::to_string(++m_scenarios);
    const std::string name = MarkupText(scenario.name);
    const std::string file = MarkupText(scenario.path);
    const std::string at = result.at.empty() ? "" : "t=" + MarkupText(result.at);
    AddRow(verdict.style,
        "<td><a href=\"#" + id + "\">" + name + "</a></td><td class=\"file\">" + file + "</td><td class=\"verdict\">"
            + verdict.word + "</td><td class=\"at\">" + at + "</td>");
    std::string section = std::string("<details class=\"scenario v-") + verdict.style + "\" id=\"" + id + "\""
        + (result.outcome == RunOutcome::Passed ? "" : " open") + "><summary><span class=\"verdict\">" + verdict.word
        + "</span> " + name + " <span class=\"file\">" + file + "</span> <span class=\"at\">" + at
        + "</span></summary>\n";
    /* What the failed steps say is shown at each; the rest of the report
       (a device lost, a warning) heads the section. */
    std::string told;
    for (const StepRecord& record : m_steps)
        told += record.failure;
    std::string rest = result.report;
    if (rest.compare(0, told.size(), told) == 0)
        rest.erase(0, told.size());
    if (!rest.empty())
        section += "<pre class=\"report\">" + MarkupText(rest) + "</pre>\n";
    section += "<table class=\"steps\"><tr><th>line</th><th>time</th><th>step</th><th>panel after it</th></tr>\n";
    for (const StepRecord& record : m_steps)
        section += StepRows(scenario, record);
    for (size_t i = m_steps.empty() ? 0 : m_steps.back().end.index + 1; i < scenario.steps.size(); ++i)
        section += "<tr class=\"not-run\"><td class=\"line\">" + std::to_string(scenario.steps[i].line)
            + "</td><td></td><td><code>" + MarkupText(DescribeStep(scenario, scenario.steps[i]))
            + "</code></td><td>not run</td></tr>\n";
    section += "</table>\n";
    if (!m_serial.empty())
        section
            += "<section class=\"serial\"><h3>serial output</h3><pre>" + MarkupText(m_serial) + "</pre></section>\n";
    m_sections += section + "</details>\n";
    m_steps.clear();
    m_serial.clear();
}

void HtmlReport::ScenarioDeselected(const Scenario& scenario)
{
    ++m_deselected;
    AddRow("skip",
        "<td>" + MarkupText(scenario.name) + "</td><td class=\"file\">" + MarkupText(scenario.path)
            + "</td><td class=\"verdict\">deselected</td><td class=\"at\"></td>");
}

bool HtmlReport::RunEnded()
{
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - m_start).count();
    char took[64];
    std::snprintf(took, sizeof took, " in %.2f s", seconds);
    const std::string program = MarkupText(program_invocation_short_name);
    const std::string summary = std::to_string(m_passed) + " passed, " + std::to_string(m_failed) + " failed, "
        + std::to_string(m_errors) + (m_errors == 1 ? " error, " : " errors, ") + std::to_string(m_deselected)
        + " deselected" + took;
    const std::string page = ReportPageHead(program + " report") + "<h1>" + program
        + " report</h1>\n<p class=\"summary\">" + summary + "</p>\n"
        + ReportFilter({m_passed, m_failed, m_errors, m_deselected})
        + "<table class=\"files\"><tr><th>scenario</th><th>file</th><th>verdict</th><th>device time at its "
          "end</th></tr>\n"
        + m_rows + "</table>\n<main>\n" + m_sections + "</main>\n" + ReportPageTail(m_glass, m_glyphs);
    std::string error;
    if (WriteIntoFolder(m_path, page, error))
        return true;
    SayError(error);
    return false;
}
