// The runner's outputs, each an observer of the run: the verdict lines and
// the count, the trace as steps end (--trace), a failed scenario's trace
// run again (--trace-failed, --artifacts), and the JUnit report (--junit).
#ifndef BRELLIX_RUNNER_RUN_REPORTS_H
#define BRELLIX_RUNNER_RUN_REPORTS_H

#include <cstddef>
#include <functional>
#include <string>

#include "runner/junit_report.h"
#include "scenario/run_observer.h"

/** PASS, FAIL or ERROR per file, after what went wrong; faults of files
    that could not run on stderr; the count at the end. */
class VerdictPrinter : public RunObserver {
public:
    VerdictPrinter(bool quiet, bool colored)
        : m_quiet(quiet)
        , m_colored(colored)
    { }

    void FileRefused(const std::string& path, const ScenarioFault& fault) override;
    void ScenarioEnded(const Scenario& scenario, const RunResult& result) override;
    void ScenarioDeselected(const Scenario& scenario) override;
    bool RunEnded() override;

    /** Whether a selection left every file out. */
    bool NothingSelected() const { return m_deselected != 0 && m_passed + m_failed + m_errors == 0; }

private:
    bool m_quiet;
    bool m_colored;
    size_t m_passed = 0;
    size_t m_failed = 0;
    size_t m_errors = 0;
    size_t m_deselected = 0;
};

/** How a line a chip firmware sent on its serial port starts on the
    runner's stdout and in a trace: never a verdict, a count or a trace line. */
inline constexpr char SERIAL_MARK[] = "serial| ";

/** Serial bytes into marked lines as each line ends ("\r\n" or "\n"); the
    rest at the scenario's end. */
class SerialLines {
public:
    /** The lines bytes complete, each behind SERIAL_MARK and one terminal line. */
    std::string Add(std::string_view bytes);
    /** A last line without its end, if any. */
    std::string Rest();

private:
    std::string m_line;
};

/** --serial: what the firmware sends, line by line on stdout. */
class SerialPrinter : public RunObserver {
public:
    void SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns) override;
    void ScenarioEnded(const Scenario& scenario, const RunResult& result) override;

private:
    SerialLines m_lines;
};

/** Each step's time, step and panel on stdout as it ends, and the serial
    lines as they come. */
class TracePrinter : public SerialPrinter {
public:
    bool WantsSteps() const override { return true; }
    void StepEnded(const Scenario& scenario, const StepEnd& end) override;
};

/** The trace into a string. */
class TraceCollector : public RunObserver {
public:
    bool WantsSteps() const override { return true; }
    void StepEnded(const Scenario& scenario, const StepEnd& end) override;
    void SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns) override;
    std::string& Text() { return m_text; }
    /** The run is over: a last serial line without its end goes in. */
    void Finish() { m_text += m_lines.Rest(); }

private:
    std::string m_text;
    SerialLines m_lines;
};

/** A failed scenario run again with its trace, the run being
    deterministic, so no trace is held for a scenario that passes: printed
    (print) and written under artifacts (when not empty) as FILE.trace. A
    scenario that ran out of time is not run again: it would only do so
    again. */
class FailureTracer : public RunObserver {
public:
    /** How to run a scenario again for its trace: the trace and the
        firmware's stdout lines go to the collector; a chip's pins are
        traced into vcdPath when it is not empty (FILE.vcd under artifacts). */
    using Rerun = std::function<void(const Scenario&, TraceCollector&, const std::string& vcdPath)>;

    FailureTracer(bool print, std::string artifacts, Rerun rerun)
        : m_print(print)
        , m_artifacts(std::move(artifacts))
        , m_rerun(std::move(rerun))
    { }

    void ScenarioEnded(const Scenario& scenario, const RunResult& result) override;
    bool RunEnded() override { return m_written; }

    /** Whether a scenario that ended so is run again. */
    static bool Reruns(const RunResult& result) { return result.outcome != RunOutcome::Passed && !result.timedOut; }

private:
    bool m_print;
    std::string m_artifacts;
    Rerun m_rerun;
    size_t m_stdinReadings = 0; /* "-" among the files so far: each reading has a trace of its own */
    bool m_written = true;
};

/** The JUnit report, written at the end. */
class JunitWriter : public RunObserver {
public:
    explicit JunitWriter(std::string path)
        : m_path(std::move(path))
    { }

    void FileRefused(const std::string& path, const ScenarioFault& fault) override;
    void SerialReceived(const Scenario& scenario, std::string_view bytes, uint64_t ns) override;
    void ScenarioEnded(const Scenario& scenario, const RunResult& result) override;
    bool RunEnded() override;

private:
    std::string m_path;
    JunitReport m_report;
    std::string m_serial; /* the scenario's, so far */
};

/** One line on stderr after what stdout holds so far, naming the program. */
void SayError(const std::string& what);

#endif
