// Reading the runner's command line.
#include "runner/options.h"

#include <cstdlib>

#include "module/lcd_look.h"
#include "runner/chip_options.h"
#include "runner/fresh_child.h"

namespace {

/* --timeout's seconds: digits with at most one '.', above 0 and at most a
   day (beyond it a deadline is no limit, and may overflow a clock). */
bool ParseSeconds(const std::string& text, double& seconds)
{
    if (text.find_first_not_of("0123456789.") != std::string::npos
        || text.find_first_of("0123456789") == std::string::npos || text.find('.') != text.rfind('.'))
        return false;
    seconds = std::strtod(text.c_str(), nullptr);
    return seconds > 0 && seconds <= 86400;
}

/* -j's and --jobs's number: digits, 0 (one per core) to the most children
   that run at once. */
bool ParseJobs(const std::string& text, uint32_t& jobs)
{
    if (text.empty() || text.size() > 3 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    jobs = static_cast<uint32_t>(std::stoul(text));
    return jobs <= FRESH_CHILDREN_MAX;
}

bool AllDigits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

/* The look's choices named so far, each known or empty. */
bool LookChoicesValid(const RunnerOptions& options, std::string& error)
{
    LcdLook look;
    LcdRomChoice rom;
    LcdScheme scheme;
    const auto bad = [&error](const char* option, const char* names, const std::string& value) {
        error = std::string(option) + " takes " + names + ", not '" + value + "'";
        return false;
    };
    if (!options.look.empty() && !ParseLcdLook(options.look.c_str(), &look))
        return bad("--look", g_lcdLookNames, options.look);
    if (!options.rom.empty() && !ParseLcdRom(options.rom.c_str(), &rom))
        return bad("--rom", g_lcdRomNames, options.rom);
    if (!options.colors.empty() && !ParseLcdScheme(options.colors.c_str(), &scheme))
        return bad("--colors", g_lcdSchemeNames, options.colors);
    return true;
}

bool ReadOptions(int argc, char** argv, RunnerOptions& options, std::string& error)
{
    std::string timeout;
    std::string mhz;
    std::string size;
    std::string gdb;
    std::string mcu;
    std::string eventMode; /* --replay or --emit-events */
    std::string jobs;      /* -j's or --jobs's number as given, "0" for -j alone */
    bool onlyPaths = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        bool missing = false;
        /* The value of an option that takes one: the next argument, or what
           follows '=' in the same one. */
        const auto value = [&](const std::string& name, std::string& into) {
            if (arg.compare(0, name.size() + 1, name + "=") == 0)
                into = arg.substr(name.size() + 1);
            else if (arg == name && i + 1 < argc)
                into = argv[++i];
            else if (arg == name)
                into.clear();
            else
                return false;
            if (into.empty()) {
                error = name + " needs a value";
                missing = true;
            }
            return true;
        };
        if (onlyPaths || arg.size() < 2 || arg[0] != '-') {
            options.paths.push_back(arg);
        } else if (arg == "--") {
            onlyPaths = true;
        } else if (arg == "--help" || arg == "-h") {
            options.mode = RunnerOptions::Mode::Help;
            return true;
        } else if (arg == "--version") {
            options.mode = RunnerOptions::Mode::Version;
            return true;
        } else if (arg.compare(0, 2, "-j") == 0) {
            /* -j alone is one per core; a number may follow, in the same
               argument or the next */
            jobs = arg.size() > 2 ? arg.substr(2) : i + 1 < argc && AllDigits(argv[i + 1]) ? argv[++i] : "0";
            if (!ParseJobs(jobs, options.jobs)) {
                error = "-j takes how many files run at once, 0 to " + std::to_string(FRESH_CHILDREN_MAX)
                    + " (0 or none: one per core), not '" + jobs + "'";
                return false;
            }
        } else if (value("--jobs", jobs)) {
            if (missing)
                return false;
            if (!ParseJobs(jobs, options.jobs)) {
                error = "--jobs takes how many files run at once, 0 to " + std::to_string(FRESH_CHILDREN_MAX)
                    + " (0: one per core), not '" + jobs + "'";
                return false;
            }
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--trace-failed") {
            options.traceFailed = true;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--serial") {
            options.serial = true;
        } else if (arg == "-q" || arg == "--quiet") {
            options.quiet = true;
        } else if (value("-k", options.select) || value("--junit", options.junit)
            || value("--artifacts", options.artifacts) || value("--report", options.report)
            || value("--film", options.film) || value("--color", options.color)) {
            if (missing)
                return false;
            if (options.color != "auto" && options.color != "always" && options.color != "never") {
                error = "--color takes auto, always or never, not '" + options.color + "'";
                return false;
            }
        } else if (value("--avr", options.avr) || value("--wiring", options.wiring) || value("--mhz", mhz)
            || value("--mcu", mcu) || value("--size", size) || value("--gdb", gdb) || value("--vcd", options.vcd)) {
            if (missing)
                return false;
        } else if (value("--look", options.look) || value("--rom", options.rom) || value("--colors", options.colors)) {
            if (missing || !LookChoicesValid(options, error))
                return false;
        } else if (value("--timeout", timeout)) {
            if (missing)
                return false;
            if (!ParseSeconds(timeout, options.timeout)) {
                error = "--timeout takes seconds, more than 0 and at most 86400 (such as 60 or 0.5), not '" + timeout
                    + "'";
                return false;
            }
        } else if (arg == "--replay" || arg == "--emit-events") {
            if (!eventMode.empty()) {
                error = eventMode;
                error.append(" and ").append(arg).append(" do not go together");
                return false;
            }
            eventMode = arg;
        } else {
            error = "unknown option '" + arg + "'";
            return false;
        }
    }
    if (!CheckChipOptions(options, {mhz, size, gdb, mcu}, eventMode, error))
        return false;
    if (options.gdb != 0 && !timeout.empty()) {
        error = "--timeout does not go with --gdb: a debugged scenario has no real-time limit";
        return false;
    }
    if (!eventMode.empty()) {
        if (options.paths.size() != 1 || options.trace || options.traceFailed || options.quiet
            || !options.select.empty() || !options.junit.empty() || !options.artifacts.empty()
            || !options.report.empty() || !options.film.empty() || !jobs.empty()) {
            error = eventMode + " takes exactly one FILE and no other option but --timeout";
            return false;
        }
        options.mode = eventMode == "--replay" ? RunnerOptions::Mode::Replay : RunnerOptions::Mode::EmitEvents;
        return true;
    }
    if (options.paths.empty()) {
        error = "no scenario PATH given";
        return false;
    }
    return true;
}

} // namespace

bool ParseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& error)
{
    options = RunnerOptions{};
    return ReadOptions(argc, argv, options, error);
}
