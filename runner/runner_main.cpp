// brellix-run: scenario files against a firmware, headless, on
// a virtual clock. The modes and their output are described in usage.cpp; every
// message names the program as it was started (a firmware's <name>-run).
// Compiled once into the runner's library: a firmware's main.cpp only hands
// over its look.
#include "runner/runner_main.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "chip/chip_arguments.h" /* GdbPortFree */
#include "chip/chip_device.h"
#include "chip/chip_elf.h"
#include "chip/chip_scenario_board.h"
#include "chip/chip_wiring_file.h"
#include "module/lcd_look.h"
#include "port/event_replay.h"
#include "runner/fast_start.h"
#include "runner/film_writer.h"
#include "runner/fresh_start.h"
#include "runner/html_report.h"
#include "runner/junit_report.h"
#include "runner/options.h"
#include "runner/run_pool.h"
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

/* A chip file's child outlives the chip's own --timeout by this much, so
   the chip host's session says when it ran out of time, as in the runner's
   own process. */
constexpr double CHIP_CHILD_GRACE_SECONDS = 5;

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
    ScenarioBoard board = EngineBoard();     /* what the scenarios are read for: the engine's, or the wiring's */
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

    RunResult Run(const Scenario& scenario, RunObserver& observer, const DeviceLines& lines = {}) const
    {
        if (m_chip)
            return RunHere(scenario, observer, m_options.gdb, m_options.vcd);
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

    /** Run in this process, whatever it is: the body of a file's child; a
        chip under avr-gdb on gdbPort unless 0, its pins traced into vcdPath
        unless empty. */
    RunResult RunHere(const Scenario& scenario, RunObserver& observer, uint16_t gdbPort = 0,
        const std::string& vcdPath = std::string()) const
    {
        if (!m_chip)
            return RunScenario(scenario, m_engine, observer);
        StepRunnerOptions steps;
        steps.artifacts = m_options.artifacts;
        steps.strict = m_options.strict;
        ChipOptions chip = ChipRun(m_options);
        chip.gdbPort = gdbPort;
        std::string vcd;
        RunResult result
            = RunChipScenario(scenario, chip, ChipLook(m_options), steps, observer, vcdPath.empty() ? nullptr : &vcd);
        std::string error;
        if (!vcd.empty() && !WriteIntoFolder(vcdPath, vcd, error)) {
            SayError(error);
            m_written = false;
        }
        return result;
    }

    /** Again for a failure's trace: never under avr-gdb, the run being the
        same without it; a chip's pins traced into vcdPath unless empty. */
    RunResult RunAgain(
        const Scenario& scenario, RunObserver& observer, const DeviceLines& lines, const std::string& vcdPath) const
    {
        if (m_chip)
            return RunHere(scenario, observer, 0, vcdPath);
        return Run(scenario, observer, lines);
    }

    /** Whether every pin trace asked for was written (a failure said). */
    bool Written() const { return m_written; }

    /** A run in a child of its own, to be heard later; steps and panels:
        what the child relays; a chip's pins traced into vcdPath unless empty. */
    std::unique_ptr<RecordedRun> Recorded(
        const Scenario& scenario, bool steps, bool panels, const std::string& vcdPath = std::string()) const
    {
        const double timeout = m_options.timeout + (m_chip ? CHIP_CHILD_GRACE_SECONDS : 0);
        return std::make_unique<RecordedRun>(scenario, timeout, steps, panels, m_chip,
            [this, &scenario, vcdPath](RunObserver& relay) { return RunHere(scenario, relay, 0, vcdPath); });
    }

private:
    const Options& m_options;
    size_t m_fileCount;
    bool m_chip;
    RunOptions m_engine;
    mutable bool m_written = true; /* a child's failure to write its trace is its own status */
};

/* A file read for its turn: to run, refused, or left out by -k; with -j,
   its run in a child and, when it failed, its traced rerun. */
struct FileTurn {
    enum class Kind : uint8_t { Run, Refused, Deselected };
    Kind kind = Kind::Run;
    Scenario scenario;
    ScenarioFault fault;
    std::chrono::steady_clock::time_point start;
    double readSeconds = 0;
    std::unique_ptr<RecordedRun> run;
    std::unique_ptr<RecordedRun> rerun;
    bool rerunAsked = false;
};

std::unique_ptr<FileTurn> ReadTurn(const std::string& path, const Options& options, bool chip)
{
    auto turn = std::make_unique<FileTurn>();
    turn->start = std::chrono::steady_clock::now();
    const bool loaded = LoadScenario(path, turn->scenario, turn->fault, options.board);
    if (loaded && !Selected(turn->scenario, turn->scenario.path, options.select))
        turn->kind = FileTurn::Kind::Deselected; /* not run: its golden images need not exist either */
    else if (!loaded || (chip && !CheckChipSteps(turn->scenario, turn->fault))
        || !CheckScreenshotFiles(turn->scenario, turn->fault))
        turn->kind = FileTurn::Kind::Refused;
    turn->readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - turn->start).count();
    return turn;
}

/* The observers of a run, in the order a failed file's lines come in: the
   failure's trace, then what failed and the verdict, then JUnit, the page
   and the films. */
class RunOutputs {
public:
    RunOutputs(const Options& options, const FileRun& fileRun)
        : m_failureTracer(options.traceFailed && !options.trace, options.artifacts,
            [this, &fileRun](const Scenario& scenario, TraceCollector& trace, const std::string& vcdPath) {
                const DeviceLines lines
                    = [&trace](std::string_view line) { trace.Text() += DEVICE_STDOUT_MARK + OneLine(line) + "\n"; };
                if (m_rerun != nullptr)
                    m_rerun->Replay(trace, lines);
                else
                    fileRun.RunAgain(scenario, trace, lines, vcdPath);
            })
        , m_verdicts(options.quiet, options.colored)
        , m_junit(options.junit)
        , m_glass{fileRun.IsChip() ? ChipLook(options) : EngineLook(options), fileRun.IsChip()}
        , m_report(options.report, m_glass, options.artifacts)
        , m_film(options.film, m_glass)
        , m_reruns(options.traceFailed || !options.artifacts.empty())
    {
        if (options.trace)
            m_observers.Add(m_tracePrinter);
        if (m_reruns)
            m_observers.Add(m_failureTracer);
        if (options.serial && !options.trace)
            m_observers.Add(m_serial); /* a trace has the serial lines already */
        m_observers.Add(m_verdicts);
        if (!options.junit.empty())
            m_observers.Add(m_junit);
        if (!options.report.empty())
            m_observers.Add(m_report);
        if (!options.film.empty())
            m_observers.Add(m_film);
    }

    RunObservers& Observers() { return m_observers; }
    bool NothingSelected() const { return m_verdicts.NothingSelected(); }
    /** Whether a run that ended so is run again for its trace. */
    bool Reruns(const RunResult& result) const { return m_reruns && FailureTracer::Reruns(result); }

    /** The turn told to the observers; run gives its result (and tells what
        it ran as it goes); status takes its part. */
    void Hear(FileTurn& turn, const std::function<RunResult()>& run, int& status)
    {
        if (turn.kind == FileTurn::Kind::Deselected) {
            m_observers.ScenarioDeselected(turn.scenario);
            return;
        }
        if (turn.kind == FileTurn::Kind::Refused) {
            m_observers.FileRefused(turn.scenario.path, turn.fault);
            status = EXIT_BAD;
            return;
        }
        m_observers.ScenarioStarted(turn.scenario);
        const RunResult result = run();
        if (result.outcome == RunOutcome::Failed && status == EXIT_PASSED)
            status = EXIT_FAILED;
        if (result.outcome == RunOutcome::Broken)
            status = EXIT_BAD;
        m_rerun = turn.rerun.get();
        m_observers.ScenarioEnded(turn.scenario, result);
        m_rerun = nullptr;
    }

private:
    RunObservers m_observers;
    FailureTracer m_failureTracer;
    TracePrinter m_tracePrinter;
    SerialPrinter m_serial;
    VerdictPrinter m_verdicts;
    JunitWriter m_junit;
    RunGlass m_glass;
    HtmlReport m_report;
    FilmWriter m_film;
    bool m_reruns;
    const RecordedRun* m_rerun = nullptr; /* with -j: the rerun of the file being heard */
};

/* One file after the other, each heard as it runs. */
void RunInTurn(const std::vector<std::string>& files, const Options& options, const FileRun& fileRun,
    RunOutputs& outputs, int& status)
{
    for (const std::string& path : files) {
        const std::unique_ptr<FileTurn> turn = ReadTurn(path, options, fileRun.IsChip());
        outputs.Hear(
            *turn,
            [&]() {
                RunResult result = fileRun.Run(turn->scenario, outputs.Observers());
                result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - turn->start).count();
                return result;
            },
            status);
    }
}

/* Files run jobs at a time, each in a child, and heard in their order as
   if run one by one: a file's words are kept until those of the files
   before it are told. A failed file's traced rerun goes before the files
   still waiting, as it holds up the report. Files are read only a little
   ahead of the report. */
void RunSideBySide(const std::vector<std::string>& files, size_t jobs, const Options& options, const FileRun& fileRun,
    RunOutputs& outputs, int& status)
{
    const size_t ahead = 4 * jobs + 16; /* files read and not yet told */
    const bool steps = outputs.Observers().WantsSteps();
    const bool panels = outputs.Observers().WantsPanels();
    RunPool pool(jobs);
    std::deque<std::unique_ptr<FileTurn>> turns;
    size_t next = 0;
    while (next < files.size() || !turns.empty()) {
        while (next < files.size() && turns.size() < ahead && pool.Waiting() < jobs) {
            turns.push_back(ReadTurn(files[next++], options, fileRun.IsChip()));
            FileTurn& turn = *turns.back();
            if (turn.kind == FileTurn::Kind::Run) {
                turn.run = fileRun.Recorded(turn.scenario, steps, panels);
                pool.Queue(*turn.run);
            }
        }
        for (const std::unique_ptr<FileTurn>& turn : turns)
            if (turn->run && turn->run->Done() && !turn->rerunAsked) {
                turn->rerunAsked = true;
                if (outputs.Reruns(turn->run->Result())) {
                    /* a failed chip file's pins are an artifact too; standard
                       input is read once, the first of its readings */
                    const std::string vcd = options.artifacts.empty() || !fileRun.IsChip()
                        ? std::string()
                        : ArtifactPathOf(options.artifacts, turn->scenario.path,
                            turn->scenario.path == STDIN_NAME ? 1U : 0U, ".vcd");
                    turn->rerun = fileRun.Recorded(turn->scenario, true, false, vcd);
                    pool.Queue(*turn->rerun, true);
                }
            }
        while (!turns.empty()) {
            FileTurn& turn = *turns.front();
            if (turn.kind == FileTurn::Kind::Run
                && (!turn.run->Done() || !turn.rerunAsked || (turn.rerun && !turn.rerun->Done())))
                break;
            outputs.Hear(
                turn,
                [&]() {
                    turn.run->Replay(outputs.Observers(), PrintDeviceLine);
                    RunResult result = turn.run->Result();
                    result.seconds += turn.readSeconds;
                    return result;
                },
                status);
            turns.pop_front();
        }
        pool.Step();
    }
}

/* -j's number: 0 is one per core the runner may use; never more than
   there are files. */
size_t JobsFor(uint32_t asked, size_t files)
{
    size_t jobs = asked;
    if (jobs == 0) {
        cpu_set_t cores;
        jobs = sched_getaffinity(0, sizeof cores, &cores) == 0 ? static_cast<size_t>(CPU_COUNT(&cores)) : 1;
        jobs = std::min<size_t>(std::max<size_t>(jobs, 1), FRESH_CHILDREN_MAX);
    }
    return std::min(jobs, std::max<size_t>(files, 1));
}

int RunFiles(const std::vector<std::string>& files, const Options& options)
{
    const FileRun fileRun(options, files.size());
    RunOutputs outputs(options, fileRun);
    int status = EXIT_PASSED;
    const size_t jobs = JobsFor(options.jobs, files.size());
    if (jobs > 1)
        RunSideBySide(files, jobs, options, fileRun, outputs, status);
    else
        RunInTurn(files, options, fileRun, outputs, status);
    if (outputs.NothingSelected()) {
        SayError("-k '" + options.select + "' selects no scenario");
        status = EXIT_BAD;
    }
    if (!outputs.Observers().RunEnded() || !fileRun.Written())
        status = EXIT_BAD;
    return status;
}

/* Whether the reports may go to paths (each unless empty), asked before
   anything runs: every scenario file and golden image is an input, and a
   report written last must replace none of them. Reads the files once more
   to find their golden images; standard input is not read here. */
bool ReportTargetsAllowed(
    const std::vector<std::string>& files, const std::vector<std::string>& paths, const ScenarioBoard& board)
{
    for (const std::string& file : files) {
        if (file == "-") {
            NoteInputFile(STDIN_FILENO);
            continue;
        }
        Scenario scenario;
        ScenarioFault fault; /* said when the file runs */
        if (LoadScenario(file, scenario, fault, board))
            CheckScreenshotFiles(scenario, fault);
    }
    std::string error;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (paths[i].empty())
            continue;
        if (!MayWrite(paths[i], error)) {
            SayError(error);
            return false;
        }
        /* two reports into one file: the one written last would be all of it */
        std::error_code unknown;
        const std::filesystem::path target = std::filesystem::weakly_canonical(paths[i], unknown);
        for (size_t j = 0; j < i; ++j) {
            std::error_code also;
            if (!paths[j].empty() && std::filesystem::weakly_canonical(paths[j], also) == target) {
                SayError("cannot write " + paths[i] + ": another report of this run goes there");
                return false;
            }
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
    ChipFirmwareRun chipRun;
    const ChipWiring& wiring = chipRun.wiring;
    if (!options.avr.empty()
        && (!PrepareChipFirmware(options.avr, options.wiring, options.mcu, options.mhz, chipRun, error)
            || !FindChipHost(options.chipHost, error))) {
        SayError(error);
        return EXIT_BAD;
    }
    if (!options.avr.empty()) {
        for (const std::string& warning : chipRun.notes.warnings)
            std::fprintf(stderr, "%s\n", warning.c_str());
        options.chipWiring = chipRun.hostWiring;
        options.mhz = chipRun.mhz;
        options.display = options.sized ? options.size : wiring.display;
        options.board = ChipScenarioBoard(wiring, options.display);
        options.board.partId = chipRun.notes.boardPart;
    }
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
        && !ReportTargetsAllowed(files, {options.junit, options.report, options.vcd}, options.board))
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
