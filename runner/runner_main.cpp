// brellix-run: scenario files against a firmware, headless, on
// a virtual clock. The modes and their output are described in usage.cpp; every
// message names the program as it was started (a firmware's <name>-run).
// Compiled once into the runner's library: a firmware's main.cpp only hands
// over its look.
#include "runner/runner_main.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "module/lcd_look.h"
#include "port/event_replay.h"
#include "chip/chip_elf.h"
#include "chip/chip_run.h"
#include "runner/fast_start.h"
#include "runner/fresh_start.h"
#include "runner/junit_report.h"
#include "runner/options.h"
#include "runner/usage.h"
#include "scenario/cell_text.h"
#include "chip/chip_wiring_file.h"
#include "scenario/event_list.h"
#include "scenario/file_io.h"
#include "scenario/scenario.h"
#include "scenario/scenario_paths.h"
#include "scenario/scenario_run.h"

namespace {

enum ExitStatus : int {
    EXIT_PASSED = 0,
    EXIT_FAILED = 1, /* an expectation failed */
    EXIT_BAD = 2,    /* a file unreadable or no valid scenario, or bad usage */
};

int UsageError(const std::string& what)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", program_invocation_short_name, OneLine(what).c_str(),
        program_invocation_short_name);
    return EXIT_BAD;
}

/* One line on stderr after what stdout holds so far, naming the program. */
void SayError(const std::string& what)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, OneLine(what).c_str());
}

void ReportFault(const std::string& path, const ScenarioFault& fault)
{
    std::fflush(stdout); /* keep stdout and stderr in the order they happened */
    std::fprintf(stderr, "%s\n", FormatFault(path, fault).c_str());
}

struct Options : RunnerOptions {
    bool colored = false;   /* the verdicts in colour: --color, NO_COLOR and the terminal */
    std::string chipHost;   /* with --avr: the chip host found */
    std::string chipWiring; /* with --avr: --wiring as the chip host takes it */
    RunnerDefaults defaults;
};

/* The look of the runs: the options over the firmware's defaults, both
   checked already (the options by ParseRunnerOptions, the defaults by
   brellix_add_firmware). */
void ChooseLook(const Options& options, RunOptions& run)
{
    ParseLcdLook(options.look.empty() ? options.defaults.look : options.look.c_str(), &run.look);
    ParseLcdRom(options.rom.empty() ? options.defaults.rom : options.rom.c_str(), &run.rom);
    ParseLcdScheme(options.colors.empty() ? options.defaults.colors : options.colors.c_str(), &run.scheme);
}

struct Counts {
    size_t passed = 0;
    size_t failed = 0;
    size_t errors = 0;
    size_t deselected = 0;
};

std::string ClosingLine(const Counts& counts)
{
    std::string line = std::to_string(counts.passed) + " passed, " + std::to_string(counts.failed) + " failed";
    if (counts.errors != 0)
        line += ", " + std::to_string(counts.errors) + (counts.errors == 1 ? " error" : " errors");
    if (counts.deselected != 0)
        line += ", " + std::to_string(counts.deselected) + " deselected";
    return line;
}

bool Selected(const Scenario& scenario, const std::string& path, const std::string& text)
{
    return text.empty() || scenario.name.find(text) != std::string::npos
        || std::filesystem::path(path).filename().string().find(text) != std::string::npos;
}

void PrintVerdict(RunOutcome outcome, const std::string& name, bool color)
{
    const bool passed = outcome == RunOutcome::Passed;
    const char* word = passed ? "PASS" : outcome == RunOutcome::Failed ? "FAIL" : "ERROR";
    if (color)
        std::printf("\033[%sm%s\033[0m %s\n", passed ? "32" : "31", word, OneLine(name).c_str());
    else
        std::printf("%s %s\n", word, OneLine(name).c_str());
}

/* A failed scenario's trace, by running it again up to the failed step: the
   run is deterministic, and a long trace is never held for a scenario that
   passes. stdinIndex counts the "-" among the files up to this one, so each
   reading of standard input has a trace of its own. */
void TraceFailure(const Scenario& scenario, const Options& options, size_t stdinIndex, int& status)
{
    std::string trace;
    RunOptions again;
    again.trace = true;
    again.traceText = &trace;
    again.artifacts = options.artifacts;
    again.timeout = options.timeout;
    ChooseLook(options, again);
    RunScenarioFresh(scenario, again);
    if (options.traceFailed && !options.trace)
        WriteStdout(trace.data(), static_cast<uint32_t>(trace.size()));
    if (options.artifacts.empty())
        return;
    std::string error;
    if (!WriteIntoFolder(TraceArtifactPath(options.artifacts, scenario.path, stdinIndex), trace, error)) {
        SayError(error);
        status = EXIT_BAD;
    }
}

/* A run's outcome into the count, the report and the exit status. */
void Tally(
    const Scenario& scenario, const RunResult& result, double seconds, Counts& counts, JunitReport& junit, int& status)
{
    /* The message is the first line, and the reason when one line follows
       it (a screenshot's); the rest (framed panels, expected and actual) is
       the detail. */
    size_t messageEnd = result.report.find('\n');
    const size_t secondEnd = messageEnd == std::string::npos ? messageEnd : result.report.find('\n', messageEnd + 1);
    if (secondEnd != std::string::npos && secondEnd + 1 == result.report.size())
        messageEnd = secondEnd;
    const std::string message = result.report.substr(0, messageEnd);
    const std::string detail = messageEnd == std::string::npos ? "" : result.report.substr(messageEnd + 1);
    switch (result.outcome) {
    case RunOutcome::Passed:
        ++counts.passed;
        junit.Add(scenario.name, scenario.path, seconds, JunitReport::Verdict::Passed);
        break;
    case RunOutcome::Failed:
        ++counts.failed;
        junit.Add(scenario.name, scenario.path, seconds, JunitReport::Verdict::Failed, message, detail);
        if (status == EXIT_PASSED)
            status = EXIT_FAILED;
        break;
    case RunOutcome::Broken:
        ++counts.errors;
        junit.Add(scenario.name, scenario.path, seconds, JunitReport::Verdict::Error, message, detail);
        status = EXIT_BAD;
        break;
    }
}

/* A chip's module is always seen in the module look: its ROM and colours
   are the options', else the look's own defaults (a firmware's defaults
   are for the engine firmware linked in). */
RunOptions ChipLook(const Options& options)
{
    RunOptions run;
    run.look = LCD_LOOK_MODULE;
    ParseLcdRom(options.rom.c_str(), &run.rom);
    ParseLcdScheme(options.colors.c_str(), &run.scheme);
    return run;
}

ChipOptions ChipRun(const Options& options)
{
    ChipOptions chip;
    chip.host = options.chipHost;
    chip.elf = options.avr;
    chip.wiring = options.chipWiring;
    chip.mhz = options.mhz;
    chip.timeout = options.timeout;
    return chip;
}

int RunFiles(const std::vector<std::string>& files, const Options& options)
{
    int status = EXIT_PASSED;
    Counts counts;
    JunitReport junit;
    RunOptions runOptions;
    runOptions.trace = options.trace;
    runOptions.artifacts = options.artifacts;
    runOptions.timeout = options.timeout;
    ChooseLook(options, runOptions);
    const RunOptions chipLook = ChipLook(options);
    size_t stdinIndex = 0;
    for (const std::string& path : files) {
        stdinIndex += path == "-" ? 1U : 0U;
        const auto start = std::chrono::steady_clock::now();
        const auto seconds
            = [&start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
        Scenario scenario;
        ScenarioFault fault;
        const bool loaded = LoadScenario(path, scenario, fault);
        if (loaded && !Selected(scenario, scenario.path, options.select)) {
            ++counts.deselected; /* not run: its golden images need not exist either */
            continue;
        }
        const bool chip = !options.avr.empty();
        if (!loaded || (chip && !CheckChipSteps(scenario, fault)) || !CheckScreenshotFiles(scenario, fault)) {
            ReportFault(scenario.path, fault);
            junit.Add(scenario.path, scenario.path, seconds(), JunitReport::Verdict::Error,
                FormatFault(scenario.path, fault));
            ++counts.errors;
            status = EXIT_BAD;
            continue;
        }
        /* Every file in a child, or one alone under the guard that starts
           the runner again isolated: a firmware that crashes, exits or never
           returns must not end or stall the runner. */
        RunResult result;
        const bool plain = !options.trace && !options.traceFailed && options.artifacts.empty();
        if (chip)
            result = RunChipScenario(scenario, ChipRun(options), chipLook);
        else if (!MayRunInProcess(files.size(), path, plain) || !RunScenarioInProcess(scenario, runOptions, result))
            result = RunScenarioFresh(scenario, runOptions);
        const bool passed = result.outcome == RunOutcome::Passed;
        /* A device that ran out of time would only do so again. */
        if (!passed && !result.timedOut && (options.traceFailed || !options.artifacts.empty()))
            TraceFailure(scenario, options, stdinIndex, status);
        std::fputs(result.report.c_str(), stdout);
        if (!passed || !options.quiet)
            PrintVerdict(result.outcome, scenario.name, options.colored);
        StopIfStdoutFailed();
        Tally(scenario, result, seconds(), counts, junit, status);
    }
    if (counts.deselected != 0 && counts.passed + counts.failed + counts.errors == 0) {
        SayError("-k '" + options.select + "' selects no scenario");
        status = EXIT_BAD;
    }
    std::printf("%s\n", ClosingLine(counts).c_str());
    std::string error;
    if (!options.junit.empty() && !junit.Write(options.junit, error)) {
        SayError(error);
        status = EXIT_BAD;
    }
    return status;
}

/* Whether the report may go to path, asked before anything runs: every
   scenario file and golden image is an input, and the report written last
   must replace none of them. Reads the files once more to find their golden
   images; standard input is not read here. */
bool ReportTargetAllowed(const std::vector<std::string>& files, const std::string& path)
{
    for (const std::string& file : files) {
        if (file == "-") {
            NoteInputFile(STDIN_FILENO);
            continue;
        }
        Scenario scenario;
        ScenarioFault fault; /* said when the file runs */
        if (LoadScenario(file, scenario, fault))
            CheckScreenshotFiles(scenario, fault);
    }
    std::string error;
    if (MayWrite(path, error))
        return true;
    SayError(error);
    return false;
}

/* --color=WHEN, where auto means a terminal and no NO_COLOR. */
bool ColorWanted(const std::string& when)
{
    if (when == "always")
        return true;
    if (when == "never")
        return false;
    const char* noColor = std::getenv("NO_COLOR");
    return isatty(STDOUT_FILENO) != 0 && (noColor == nullptr || noColor[0] == '\0');
}

int EventsOfFile(const std::string& path, bool replay, double timeout)
{
    Scenario scenario;
    ScenarioFault fault;
    if (!LoadScenario(path, scenario, fault)) {
        ReportFault(path, fault);
        return EXIT_BAD;
    }
    /* Making the list runs the firmware (a wait ends when the panel shows
       what it awaits), so it is made in a child: a firmware that never
       returns is stopped at the timeout, and the replay here starts from the
       firmware's power-on statics. */
    std::string list;
    std::string failure;
    const int status = InFreshChild(
        scenario, timeout,
        [&scenario](std::string& out) {
            std::vector<uint8_t> made;
            ScenarioFault madeFault;
            if (!BuildEventList(scenario, made, madeFault)) {
                ReportFault(scenario.path, madeFault);
                return static_cast<int>(EXIT_BAD);
            }
            out.assign(made.begin(), made.end());
            return static_cast<int>(EXIT_PASSED);
        },
        list, failure);
    if (status != EXIT_PASSED) {
        if (status < 0) {
            std::fflush(stdout);
            std::fprintf(stderr, "%s\n", failure.c_str());
        }
        return EXIT_BAD;
    }
    if (!replay) {
        PrintEventInitializer(std::vector<uint8_t>(list.begin(), list.end()), stdout);
        return EXIT_PASSED;
    }
    LcdPanel panel{};
    ReplayEvents(
        &panel, reinterpret_cast<const uint8_t*>(list.data()), static_cast<uint32_t>(list.size()), WriteStdout);
    return EXIT_PASSED;
}

int Run(int argc, char** argv, const RunnerDefaults& defaults)
{
    Options options;
    options.defaults = defaults;
    std::string error;
    if (!ParseRunnerOptions(argc, argv, options, error))
        return UsageError(error);
    switch (options.mode) {
    case RunnerOptions::Mode::Help:
        PrintUsage();
        return EXIT_PASSED;
    case RunnerOptions::Mode::Version:
        std::printf("%s %s\n", program_invocation_short_name, BRELLIX_VERSION);
        return EXIT_PASSED;
    case RunnerOptions::Mode::Replay:
    case RunnerOptions::Mode::EmitEvents:
        return EventsOfFile(options.paths[0], options.mode == RunnerOptions::Mode::Replay, options.timeout);
    case RunnerOptions::Mode::Run:
        break;
    }
    options.colored = ColorWanted(options.color);
    if (!options.avr.empty()
        && (!CheckAvrElf(options.avr, error) || !ResolveChipWiring(options.wiring, options.chipWiring, error)
            || !FindChipHost(options.chipHost, error))) {
        SayError(error);
        return EXIT_BAD;
    }
    std::vector<std::string> files;
    if (!ExpandPaths(options.paths, files, error)) {
        SayError(error);
        return EXIT_BAD;
    }
    if (!options.junit.empty() && !ReportTargetAllowed(files, options.junit))
        return EXIT_BAD;
    return RunFiles(files, options);
}

} // namespace

int RunnerMain(int argc, char** argv, const RunnerDefaults& defaults)
{
    GuardStandardStreams();
    PrepareFastStart(argv);
    try {
        return EndRun(FinishStdout(Run(argc, argv, defaults)));
    } catch (const std::bad_alloc&) {
        /* Whatever ran out, say so: an abort would look like a crash. */
        SayError("out of memory");
    }
    return EXIT_BAD;
}
