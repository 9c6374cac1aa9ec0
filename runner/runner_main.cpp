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

#include "chip/chip_arguments.h" /* GdbPortFree */
#include "chip/chip_device.h"
#include "chip/chip_elf.h"
#include "chip/chip_wiring_file.h"
#include "module/lcd_look.h"
#include "port/event_replay.h"
#include "runner/fast_start.h"
#include "runner/film_writer.h"
#include "runner/fresh_start.h"
#include "runner/html_report.h"
#include "runner/junit_report.h"
#include "runner/options.h"
#include "runner/run_reports.h"
#include "runner/usage.h"
#include "scenario/cell_text.h"
#include "scenario/event_list.h"
#include "scenario/file_io.h"
#include "scenario/scenario.h"
#include "scenario/scenario_paths.h"
#include "scenario/scenario_run.h"
#include "scenario/step_checks.h"
#include "scenario/step_runner.h"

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

void ReportFault(const std::string& path, const ScenarioFault& fault)
{
    std::fflush(stdout); /* keep stdout and stderr in the order they happened */
    std::fprintf(stderr, "%s\n", FormatFault(path, fault).c_str());
}

struct Options : RunnerOptions {
    bool colored = false;                    /* the verdicts in colour: --color, NO_COLOR and the terminal */
    std::string chipHost;                    /* with --avr: the chip host found */
    std::string chipWiring;                  /* with --avr: --wiring as the chip host takes it */
    LcdGeometry display = LCD_GEOMETRY_16X2; /* the module's size: --size over the wiring's, 16x2 for an engine */
    RunnerDefaults defaults;
};

/* The look of the runs: the options over the firmware's defaults, both
   checked already (the options by ParseRunnerOptions, the defaults by
   brellix_add_firmware). */
DeviceLook EngineLook(const Options& options)
{
    DeviceLook look;
    ParseLcdLook(options.look.empty() ? options.defaults.look : options.look.c_str(), &look.look);
    ParseLcdRom(options.rom.empty() ? options.defaults.rom : options.rom.c_str(), &look.rom);
    ParseLcdScheme(options.colors.empty() ? options.defaults.colors : options.colors.c_str(), &look.scheme);
    return look;
}

/* A chip's module is always seen in the module look: its ROM and colours
   are the options', else the look's own defaults (a firmware's defaults
   are for the engine firmware linked in). */
DeviceLook ChipLook(const Options& options)
{
    DeviceLook look;
    look.look = LCD_LOOK_MODULE;
    ParseLcdRom(options.rom.c_str(), &look.rom);
    ParseLcdScheme(options.colors.c_str(), &look.scheme);
    return look;
}

ChipOptions ChipRun(const Options& options)
{
    ChipOptions chip;
    chip.host = options.chipHost;
    chip.elf = options.avr;
    chip.wiring = options.chipWiring;
    chip.mhz = options.mhz;
    chip.timeout = options.timeout;
    chip.display = options.display;
    chip.strict = options.strict;
    chip.gdbPort = options.gdb;
    return chip;
}

bool Selected(const Scenario& scenario, const std::string& path, const std::string& text)
{
    return text.empty() || scenario.name.find(text) != std::string::npos
        || std::filesystem::path(path).filename().string().find(text) != std::string::npos;
}

/* How a file runs: on the firmware linked in (in the runner's process when
   it may, else in a forked child), or on a chip in a chip host of its own. */
class FileRun {
public:
    FileRun(const Options& options, size_t fileCount)
        : m_options(options)
        , m_fileCount(fileCount)
        , m_chip(!options.avr.empty())
    {
        m_engine.artifacts = options.artifacts;
        m_engine.timeout = options.timeout;
        m_engine.look = EngineLook(options);
    }

    bool IsChip() const { return m_chip; }

    RunResult Run(const Scenario& scenario, RunObserver& observer, const DeviceLines& lines = {})
    {
        return Run(scenario, observer, lines, m_options.gdb, m_options.vcd);
    }

    /** Again for a failure's trace: never under avr-gdb, the run being the
        same without it; a chip's pins traced into vcdPath unless empty. */
    RunResult RunAgain(
        const Scenario& scenario, RunObserver& observer, const DeviceLines& lines, const std::string& vcdPath)
    {
        return Run(scenario, observer, lines, 0, vcdPath);
    }

    /** Whether every pin trace asked for was written (a failure said). */
    bool Written() const { return m_written; }

private:
    RunResult Run(const Scenario& scenario, RunObserver& observer, const DeviceLines& lines, uint16_t gdbPort,
        const std::string& vcdPath)
    {
        if (m_chip) {
            StepRunnerOptions steps;
            steps.artifacts = m_options.artifacts;
            steps.strict = m_options.strict;
            ChipOptions chip = ChipRun(m_options);
            chip.gdbPort = gdbPort;
            std::string vcd;
            RunResult result = RunChipScenario(
                scenario, chip, ChipLook(m_options), steps, observer, vcdPath.empty() ? nullptr : &vcd);
            std::string error;
            if (!vcd.empty() && !WriteIntoFolder(vcdPath, vcd, error)) {
                SayError(error);
                m_written = false;
            }
            return result;
        }
        /* Every file in a child, or one alone under the guard that starts
           the runner again isolated: a firmware that crashes, exits or never
           returns must not end or stall the runner. */
        const bool plain = !m_options.trace && !m_options.traceFailed && m_options.artifacts.empty()
            && !observer.WantsSteps() && !observer.WantsPanels();
        RunResult result;
        if (MayRunInProcess(m_fileCount, scenario.path, plain) && RunScenarioInProcess(scenario, m_engine, result))
            return result;
        return RunScenarioFresh(scenario, m_engine, observer, lines);
    }

    const Options& m_options;
    size_t m_fileCount;
    bool m_chip;
    RunOptions m_engine;
    bool m_written = true;
};

int RunFiles(const std::vector<std::string>& files, const Options& options)
{
    FileRun fileRun(options, files.size());
    RunObservers observers;
    /* The failure's trace, then what failed and the verdict, then JUnit:
       the order the lines of a failed file come in. */
    FailureTracer failureTracer(options.traceFailed && !options.trace, options.artifacts,
        [&fileRun](const Scenario& scenario, TraceCollector& trace, const std::string& vcdPath) {
            fileRun.RunAgain(
                scenario, trace,
                [&trace](std::string_view line) { trace.Text() += DEVICE_STDOUT_MARK + OneLine(line) + "\n"; },
                vcdPath);
        });
    TracePrinter tracePrinter;
    VerdictPrinter verdicts(options.quiet, options.colored);
    JunitWriter junit(options.junit);
    const RunGlass glass{fileRun.IsChip() ? ChipLook(options) : EngineLook(options), fileRun.IsChip()};
    HtmlReport report(options.report, glass, options.artifacts);
    FilmWriter film(options.film, glass);
    if (options.trace)
        observers.Add(tracePrinter);
    if (options.traceFailed || !options.artifacts.empty())
        observers.Add(failureTracer);
    observers.Add(verdicts);
    if (!options.junit.empty())
        observers.Add(junit);
    if (!options.report.empty())
        observers.Add(report);
    if (!options.film.empty())
        observers.Add(film);

    int status = EXIT_PASSED;
    for (const std::string& path : files) {
        const auto start = std::chrono::steady_clock::now();
        Scenario scenario;
        ScenarioFault fault;
        const bool loaded = LoadScenario(path, scenario, fault, options.display);
        if (loaded && !Selected(scenario, scenario.path, options.select)) {
            observers.ScenarioDeselected(scenario); /* not run: its golden images need not exist either */
            continue;
        }
        if (!loaded || (fileRun.IsChip() && !CheckChipSteps(scenario, fault))
            || !CheckScreenshotFiles(scenario, fault)) {
            observers.FileRefused(scenario.path, fault);
            status = EXIT_BAD;
            continue;
        }
        observers.ScenarioStarted(scenario);
        RunResult result = fileRun.Run(scenario, observers);
        result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (result.outcome == RunOutcome::Failed && status == EXIT_PASSED)
            status = EXIT_FAILED;
        if (result.outcome == RunOutcome::Broken)
            status = EXIT_BAD;
        observers.ScenarioEnded(scenario, result);
    }
    if (verdicts.NothingSelected()) {
        SayError("-k '" + options.select + "' selects no scenario");
        status = EXIT_BAD;
    }
    if (!observers.RunEnded() || !fileRun.Written())
        status = EXIT_BAD;
    return status;
}

/* Whether the reports may go to paths (each unless empty), asked before
   anything runs: every scenario file and golden image is an input, and a
   report written last must replace none of them. Reads the files once more
   to find their golden images; standard input is not read here. */
bool ReportTargetsAllowed(
    const std::vector<std::string>& files, const std::vector<std::string>& paths, const LcdGeometry& display)
{
    for (const std::string& file : files) {
        if (file == "-") {
            NoteInputFile(STDIN_FILENO);
            continue;
        }
        Scenario scenario;
        ScenarioFault fault; /* said when the file runs */
        if (LoadScenario(file, scenario, fault, display))
            CheckScreenshotFiles(scenario, fault);
    }
    std::string error;
    for (const std::string& path : paths) {
        if (!path.empty() && !MayWrite(path, error)) {
            SayError(error);
            return false;
        }
    }
    return true;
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
        list, failure, {}, [](std::string_view line) { /* stdout carries the list */
            std::fprintf(stderr, "%s%s\n", DEVICE_STDOUT_MARK, OneLine(line).c_str());
        });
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
        && (!CheckAvrElf(options.avr, error)
            || !ResolveChipWiring(options.wiring, options.chipWiring, options.display, error)
            || !FindChipHost(options.chipHost, error))) {
        SayError(error);
        return EXIT_BAD;
    }
    if (options.sized)
        options.display = options.size;
    std::vector<std::string> files;
    if (!ExpandPaths(options.paths, files, error)) {
        SayError(error);
        return EXIT_BAD;
    }
    if ((options.gdb != 0 || !options.vcd.empty()) && files.size() != 1) {
        SayError(std::string(options.gdb != 0 ? "--gdb debugs" : "--vcd FILE traces")
            + " one scenario file; the PATHs name " + std::to_string(files.size())
            + (options.gdb != 0 ? "" : " (--artifacts DIR keeps each failed one's)"));
        return EXIT_BAD;
    }
    if (options.gdb != 0 && !GdbPortFree(options.gdb, error)) {
        SayError(error);
        return EXIT_BAD;
    }
    if ((!options.junit.empty() || !options.report.empty() || !options.vcd.empty())
        && !ReportTargetsAllowed(files, {options.junit, options.report, options.vcd}, options.display))
        return EXIT_BAD;
    if (!options.film.empty() && !FilmsCanBeMade(options.film, error)) {
        SayError(error);
        return EXIT_BAD;
    }
    return RunFiles(files, options);
}

} // namespace

int RunnerMain(int argc, char** argv, const RunnerDefaults& defaults)
{
    GuardStandardStreams();
    PrepareFastStart(argv);
    try {
        return FinishStdout(Run(argc, argv, defaults));
    } catch (const std::bad_alloc&) {
        /* Whatever ran out, say so: an abort would look like a crash. */
        SayError("out of memory");
    }
    return EXIT_BAD;
}
