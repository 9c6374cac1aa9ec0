// brellix-run: scenario files against a firmware, headless, on
// a virtual clock. The modes and their output are described in USAGE.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "cell_text.h"
#include "event_list.h"
#include "event_replay.h"
#include "file_io.h"
#include "fresh_start.h"
#include "scenario.h"
#include "scenario_run.h"

namespace {

enum ExitStatus : int {
    EXIT_PASSED = 0,
    EXIT_FAILED = 1, /* an expectation failed */
    EXIT_BAD = 2,    /* a file unreadable or no valid scenario, or bad usage */
};

const char USAGE[] = R"(Usage: brellix-run [--trace] FILE...
       brellix-run --replay FILE
       brellix-run --emit-events FILE
Run scenario files against the firmware with no window: keys are
pressed and blink ticks fall on a virtual clock (a tick every 300 ms, the
first with phase 0), and expectations compare the panel's 32 bytes.

Each FILE runs from a fresh start (the firmware as loaded, a panel of spaces,
MenuSetup, the clock at 0; with several files each runs in a process of its
own) and prints "PASS name" or "FAIL name". A failed
expectation prints "FILE:LINE: ... failed at t=1.500s" with what was expected
and what was found, and ends that scenario; the other files still run. A file
that is not a valid scenario prints "FILE:LINE:COL: what is wrong" on stderr
and nothing of it runs. Screenshot paths are relative to the scenario file;
taking a screenshot loads Qt (offscreen), nothing else does.

A scenario file (YAML):
  name: Edit Parameter2       required
  version: 1                  required
  author: anyone              optional
  steps:                      each a map of one command and an optional name
    - press: ok               or [plus, ok]: ok, cancel, plus, minus, switch
    - delay: 600ms            every tick in (now, now + 600 ms]; ms, s, min, h
    - tick: 2                 on to the next tick time, twice
    - expect-lcd: ["Parameter2:", "       20"]      rows padded to 16
    - expect-text: {row: 1, col: 7, text: "20"}
    - take-screenshot: {save-to: out/p2.png}       or {compare-with: ...}
  "\x00"-"\xFF" (and U+0000-U+00FF) in strings are the cell bytes 0-255.

Options:
  --trace             after each step print the virtual time, the step and the
                      panel as a framed 16x2 box (bytes outside 0x20-0x7E show
                      as a middle dot, named in a note line below the box)
  --replay FILE       turn FILE's steps into an event list (a key code byte per
                      pressed key, a tick per blink tick that a delay or tick
                      crosses; checks and screenshots leave nothing) and replay
                      it as the board images do, printing the panel after each
                      event
  --emit-events FILE  print that event list as the body of a C array
                      initializer: decimal bytes, 16 a line, each line ending in
                      a comma; 1-5 are key codes (ok, cancel, plus, minus,
                      switch), 128 is a blink tick; nothing for no events
  --help              print this help and exit
  --version           print the version and exit

Files read must be regular files of at most 256 MiB; images are written
whole into a temporary file and renamed over their name. A scenario's
virtual time is at most 366 days.

Exit status: 0 every scenario passed; 1 an expectation failed; 2 the
environment or the input: a file could not be read or is not a valid
scenario, a screenshot could not be taken, a file or the output could not be
written, memory ran out, or the command line is wrong (2 wins over 1 when
both happen).
)";

int UsageError(const std::string& what)
{
    std::fprintf(stderr, "brellix-run: %s\nTry 'brellix-run --help'.\n", OneLine(what).c_str());
    return EXIT_BAD;
}

void ReportFault(const std::string& path, const ScenarioFault& fault)
{
    std::fflush(stdout); /* keep stdout and stderr in the order they happened */
    std::fprintf(stderr, "%s\n", FormatFault(path, fault).c_str());
}

int RunFiles(const std::vector<std::string>& files, bool trace)
{
    int status = EXIT_PASSED;
    for (const std::string& path : files) {
        Scenario scenario;
        ScenarioFault fault;
        if (!LoadScenario(path, scenario, fault) || !CheckGoldenImages(scenario, fault)) {
            ReportFault(path, fault);
            status = EXIT_BAD;
            continue;
        }
        /* One file: this process is fresh already. */
        const RunOutcome outcome = files.size() == 1 ? RunScenario(scenario, trace) : RunScenarioFresh(scenario, trace);
        std::printf("%s %s\n", outcome == RunOutcome::Passed ? "PASS" : "FAIL", OneLine(scenario.name).c_str());
        StopIfStdoutFailed();
        if (outcome == RunOutcome::Failed && status == EXIT_PASSED)
            status = EXIT_FAILED;
        if (outcome == RunOutcome::Broken)
            status = EXIT_BAD;
    }
    return status;
}

int EventsOfFile(const std::string& path, bool replay)
{
    Scenario scenario;
    ScenarioFault fault;
    std::vector<uint8_t> events;
    if (!LoadScenario(path, scenario, fault) || !BuildEventList(scenario, events, fault)) {
        ReportFault(path, fault);
        return EXIT_BAD;
    }
    if (replay) {
        LcdPanel panel{};
        ReplayEvents(&panel, events.data(), static_cast<uint32_t>(events.size()), WriteStdout);
    } else {
        PrintEventInitializer(events, stdout);
    }
    return EXIT_PASSED;
}

int Run(int argc, char** argv)
{
    bool trace = false;
    const char* eventMode = nullptr; /* --replay or --emit-events */
    std::vector<std::string> files;
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!options || arg.size() < 2 || arg[0] != '-') {
            files.push_back(arg);
        } else if (arg == "--") {
            options = false;
        } else if (arg == "--help" || arg == "-h") {
            std::fputs(USAGE, stdout);
            return EXIT_PASSED;
        } else if (arg == "--version") {
            std::printf("brellix-run %s\n", BRELLIX_VERSION);
            return EXIT_PASSED;
        } else if (arg == "--trace") {
            trace = true;
        } else if (arg == "--replay" || arg == "--emit-events") {
            if (eventMode != nullptr)
                return UsageError(std::string(eventMode) + " and " + arg + " do not go together");
            eventMode = argv[i];
        } else {
            return UsageError("unknown option '" + arg + "'");
        }
    }
    if (eventMode != nullptr) {
        if (files.size() != 1 || trace)
            return UsageError(std::string(eventMode) + " takes exactly one FILE and no other option");
        return EventsOfFile(files[0], std::strcmp(eventMode, "--replay") == 0);
    }
    if (files.empty())
        return UsageError("no scenario FILE given");
    return RunFiles(files, trace);
}

} // namespace

int main(int argc, char** argv)
{
    GuardStandardStreams();
    try {
        return FinishStdout(Run(argc, argv));
    } catch (const std::bad_alloc&) {
        /* Whatever ran out, say so: an abort would look like a crash. */
        std::fflush(stdout);
        std::fputs("brellix-run: out of memory\n", stderr);
    }
    return EXIT_BAD;
}
