// The verdicts, traces and JUnit of a run.
#include "runner/run_reports.h"

#include <cerrno>
#include <cstdio>

#include "scenario/cell_text.h"
#include "scenario/file_io.h"
#include "scenario/scenario_paths.h"
#include "scenario/scenario_run.h"
#include "scenario/step_checks.h"

void SayError(const std::string& what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, OneLine(what).c_str());
}

void VerdictPrinter::FileRefused(const std::string& path, const ScenarioFault& fault)
{
    std::fflush(stdout); /* keep stdout and stderr in the order they happened */
    std::fprintf(stderr, "%s\n", FormatFault(path, fault).c_str());
    ++m_errors;
}

void VerdictPrinter::ScenarioDeselected(const Scenario& scenario)
{
    (void)scenario;
    ++m_deselected;
}

void VerdictPrinter::ScenarioEnded(const Scenario& scenario, const RunResult& result)
{
    std::fputs(result.report.c_str(), stdout);
    const bool passed = result.outcome == RunOutcome::Passed;
    const char* word = passed ? "PASS" : result.outcome == RunOutcome::Failed ? "FAIL" : "ERROR";
    if (!passed || !m_quiet) {
        if (m_colored)
            std::printf("\033[%sm%s\033[0m %s\n", passed ? "32" : "31", word, OneLine(scenario.name).c_str());
        else
            std::printf("%s %s\n", word, OneLine(scenario.name).c_str());
    }
    StopIfStdoutFailed();
    ++(passed ? m_passed : result.outcome == RunOutcome::Failed ? m_failed : m_errors);
}

bool VerdictPrinter::RunEnded()
{
    std::string line = std::to_string(m_passed) + " passed, " + std::to_string(m_failed) + " failed";
    if (m_errors != 0)
        line += ", " + std::to_string(m_errors) + (m_errors == 1 ? " error" : " errors");
    if (m_deselected != 0)
        line += ", " + std::to_string(m_deselected) + " deselected";
    std::printf("%s\n", line.c_str());
    return true;
}

std::string SerialLines::Add(std::string_view bytes)
{
    std::string lines;
    for (const char c : bytes) {
        if (c != '\n') {
            m_line += c;
            continue;
        }
        if (!m_line.empty() && m_line.back() == '\r')
            m_line.pop_back();
        lines += SERIAL_MARK + OneLine(m_line) + "\n";
        m_line.clear();
    }
    return lines;
}

std::string SerialLines::Rest()
{
    if (m_line.empty())
        return {};
    std::string rest = SERIAL_MARK + OneLine(m_line) + "\n";
    m_line.clear();
    return rest;
}

void SerialPrinter::SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns)
{
    (void)scenario;
    (void)ns;
    const std::string lines = m_lines.Add(bytes);
    WriteStdout(lines.data(), static_cast<uint32_t>(lines.size()));
}

void SerialPrinter::ScenarioEnded(const Scenario& scenario, const RunResult& result)
{
    (void)scenario;
    (void)result;
    const std::string rest = m_lines.Rest();
    WriteStdout(rest.data(), static_cast<uint32_t>(rest.size()));
}

void TraceCollector::SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns)
{
    (void)scenario;
    (void)ns;
    m_text += m_lines.Add(bytes);
}

void TracePrinter::StepEnded(const Scenario& scenario, const StepEnd& end)
{
    const std::string text = TraceStepText(scenario, end);
    WriteStdout(text.data(), static_cast<uint32_t>(text.size()));
}

void TraceCollector::StepEnded(const Scenario& scenario, const StepEnd& end)
{
    m_text += TraceStepText(scenario, end);
}

void FailureTracer::ScenarioEnded(const Scenario& scenario, const RunResult& result)
{
    m_stdinReadings += scenario.path == STDIN_NAME ? 1U : 0U;
    if (!Reruns(result))
        return;
    TraceCollector trace;
    m_rerun(scenario, trace,
        m_artifacts.empty() ? std::string() : ArtifactPathOf(m_artifacts, scenario.path, m_stdinReadings, ".vcd"));
    trace.Finish();
    if (m_print)
        WriteStdout(trace.Text().data(), static_cast<uint32_t>(trace.Text().size()));
    if (m_artifacts.empty())
        return;
    std::string error;
    if (!WriteIntoFolder(TraceArtifactPath(m_artifacts, scenario.path, m_stdinReadings), trace.Text(), error)) {
        SayError(error);
        m_written = false;
    }
}

void JunitWriter::FileRefused(const std::string& path, const ScenarioFault& fault)
{
    m_report.Add(path, path, 0, JunitReport::Verdict::Error, FormatFault(path, fault));
}

void JunitWriter::SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns)
{
    (void)scenario;
    (void)ns;
    m_serial += bytes;
}

void JunitWriter::ScenarioEnded(const Scenario& scenario, const RunResult& result)
{
    /* The message is the first line, and the reason when one line follows
       it (a screenshot's); the rest (framed panels, expected and actual) is
       the detail. */
    const std::string& report = result.report;
    size_t messageEnd = report.find('\n');
    const size_t secondEnd = messageEnd == std::string::npos ? messageEnd : report.find('\n', messageEnd + 1);
    if (secondEnd != std::string::npos && secondEnd + 1 == report.size())
        messageEnd = secondEnd;
    const std::string message = report.substr(0, messageEnd);
    const std::string detail = messageEnd == std::string::npos ? "" : report.substr(messageEnd + 1);
    const JunitReport::Verdict verdict = result.outcome == RunOutcome::Passed ? JunitReport::Verdict::Passed
        : result.outcome == RunOutcome::Failed                                ? JunitReport::Verdict::Failed
                                                                              : JunitReport::Verdict::Error;
    if (verdict == JunitReport::Verdict::Passed)
        m_report.Add(scenario.name, scenario.path, result.seconds, verdict);
    else
        m_report.Add(scenario.name, scenario.path, result.seconds, verdict, message, detail);
    /* lines as the report's reader expects them, without the serial port's CR */
    std::string out;
    for (size_t i = 0; i < m_serial.size(); ++i)
        if (!(m_serial[i] == '\r' && i + 1 < m_serial.size() && m_serial[i + 1] == '\n'))
            out += m_serial[i];
    m_report.SystemOut(out);
    m_serial.clear();
}

bool JunitWriter::RunEnded()
{
    std::string error;
    if (m_report.Write(m_path, error))
        return true;
    SayError(error);
    return false;
}
