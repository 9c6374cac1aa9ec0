// The steps of a scenario on a chip's time, one command to its host at a
// time. Checks and the failure report are the engine firmware's own
// (CheckExpectation), so both kinds of firmware fail alike.
#include "runner/chip_run.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "scenario/cell_text.h"
#include "scenario/screenshot.h"
#include "scenario/step_walk.h"

namespace {

constexpr uint64_t NS_PER_MS = 1000000;
constexpr uint64_t PRESS_NS = 100 * NS_PER_MS; /* held, then let go, as long each */
constexpr uint16_t ELF_MACHINE_AVR = 83;

/* Chip time to the microsecond: "t=0.056176s". */
std::string ChipTime(uint64_t ns)
{
    const uint64_t us = (ns + 500) / 1000;
    char text[40];
    std::snprintf(text, sizeof text, "t=%" PRIu64 ".%06" PRIu64 "s", us / 1000000, us % 1000000);
    return text;
}

/* "a.yaml:7: press "its name"" */
std::string StepPlace(const Scenario& scenario, const Step& step)
{
    std::string place = OneLine(scenario.path) + ":" + std::to_string(step.line) + ": " + CommandOf(step.kind);
    if (!scenario.Name(step).empty())
        place += " \"" + OneLine(scenario.Name(step)) + "\"";
    return place;
}

const char* const ACCESS_NAMES[] = {"instruction", "data write", "data read"};

class ChipWalk {
public:
    ChipWalk(const Scenario& scenario, const ChipOptions& options)
        : m_scenario(scenario)
        , m_options(options)
    { }

    RunResult Run()
    {
        if (!m_session.Start(m_options)) {
            Lose(OneLine(m_scenario.path) + ": " + m_session.Failure());
            return m_result;
        }
        for (const Step& step : m_scenario.steps) {
            m_step = &step;
            if (!Take(step))
                break;
        }
        if (!m_warning.empty())
            m_result.report += m_warning;
        return m_result;
    }

private:
    bool Take(const Step& step)
    {
        const std::string_view keys = m_scenario.Bytes(step);
        switch (step.kind) {
        case StepKind::Press:
            for (const char code : keys)
                if (!Key(code, true) || !Advance(PRESS_NS) || !Key(code, false) || !Advance(PRESS_NS))
                    return false;
            return true;
        case StepKind::Hold:
            return Key(keys[0], true) && Advance(step.amount * NS_PER_MS) && Key(keys[0], false) && Advance(PRESS_NS);
        case StepKind::Delay:
            return Advance(step.amount * NS_PER_MS);
        case StepKind::ExpectLcd:
        case StepKind::ExpectText:
            return Check(step);
        case StepKind::WaitLcd:
        case StepKind::WaitText:
            return Wait(step);
        case StepKind::Tick:
        case StepKind::Screenshot:
            break; /* refused before the run (CheckChipSteps) */
        }
        return true;
    }

    bool Key(char code, bool down) { return Heard(m_session.Key(KeyName(static_cast<uint8_t>(code)), down)); }

    bool Advance(uint64_t ns) { return Heard(m_session.Run(ns, false)); }

    bool Check(const Step& step)
    {
        ChipPanel panel;
        if (!Heard(m_session.ReadPanel(panel)))
            return false;
        if (CheckExpectation(m_scenario, step, m_session.Status().ns / NS_PER_MS, panel.cells, m_result.report))
            return true;
        m_result.outcome = RunOutcome::Failed;
        return false;
    }

    /* The panel now and after each change, up to the timeout. */
    bool Wait(const Step& step)
    {
        const uint64_t end = m_session.Status().ns + step.amount * NS_PER_MS;
        for (;;) {
            ChipPanel panel;
            if (!Heard(m_session.ReadPanel(panel)))
                return false;
            if (PanelMatches(m_scenario, step, panel.cells))
                return true;
            const uint64_t now = m_session.Status().ns;
            if (now >= end) {
                CheckExpectation(m_scenario, step, now / NS_PER_MS, panel.cells, m_result.report);
                m_result.outcome = RunOutcome::Failed;
                return false;
            }
            if (!Heard(m_session.Run(end - now, true)))
                return false;
        }
    }

    /* After each answer: a lost host or a chip that stopped ends the run;
       the first access the module dropped is noted. */
    bool Heard(bool answered)
    {
        if (!answered) {
            m_result.timedOut = m_session.TimedOut();
            if (m_result.timedOut) {
                char limit[96];
                std::snprintf(limit, sizeof limit, " did not end within %gs (--timeout); the chip was stopped",
                    m_options.timeout);
                Lose(StepPlace(m_scenario, *m_step) + limit);
            } else {
                Lose(StepPlace(m_scenario, *m_step) + ": " + m_session.Failure());
            }
            return false;
        }
        const ChipStatus& status = m_session.Status();
        NoteDrops(status);
        if (status.state == "running")
            return true;
        std::string what;
        if (status.state == "crashed")
            what = "the firmware crashed at " + ChipTime(status.ns);
        else if (status.state == "asleep")
            what = "the firmware went to sleep with interrupts off at " + ChipTime(status.ns) + ": nothing can wake it";
        else
            what = "the firmware resets in a loop: " + std::to_string(status.resets) + " resets, the last at "
                + ChipTime(status.ns);
        Lose(StepPlace(m_scenario, *m_step) + ": " + what);
        return false;
    }

    void NoteDrops(const ChipStatus& status)
    {
        if (status.drops == 0)
            return;
        if (m_firstDropStep == nullptr) /* the place is where the first drop was seen */
            m_firstDropStep = m_step;
        const uint32_t kind = status.dropKind < 3 ? status.dropKind : 0;
        char code[8];
        std::snprintf(code, sizeof code, " 0x%02" PRIX32, status.dropCode);
        m_warning = StepPlace(m_scenario, *m_firstDropStep) + ": warning: " + ACCESS_NAMES[kind]
            + (kind == 2 ? std::string() : std::string(code)) + " at " + ChipTime(status.dropNs)
            + " arrived while the module was busy and was dropped";
        if (status.drops > 1)
            m_warning += " (" + std::to_string(status.drops) + " dropped in all)";
        m_warning += "\n";
    }

    void Lose(const std::string& line)
    {
        m_result.outcome = RunOutcome::Broken;
        m_result.deviceLost = true;
        m_result.report += line + "\n";
    }

    const Scenario& m_scenario;
    const ChipOptions& m_options;
    ChipSession m_session;
    RunResult m_result;
    const Step* m_step = nullptr;
    const Step* m_firstDropStep = nullptr;
    std::string m_warning;
};

} // namespace

bool CheckAvrElf(const std::string& path, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    unsigned char header[20] = {};
    if (!file) {
        error = path + ": cannot read it: " + std::strerror(errno);
        return false;
    }
    file.read(reinterpret_cast<char*>(header), sizeof header);
    const bool elf = file.gcount() == sizeof header
        && std::memcmp(header,
               "\x7f"
               "ELF",
               4)
            == 0;
    /* e_machine, little-endian as AVR objects are */
    const uint16_t machine = static_cast<uint16_t>(header[18] | (header[19] << 8));
    if (!elf) {
        error = path + ": not an ELF file: --avr takes the firmware as its toolchain links it (FILE.elf)";
        return false;
    }
    if (header[5] != 1 || machine != ELF_MACHINE_AVR) {
        error = path + ": an ELF file, but not for AVR (machine " + std::to_string(machine) + ")";
        return false;
    }
    return true;
}

bool FindChipHost(std::string& path, std::string& error)
{
    /* brellix_add_chip_tests names a host it built from the package's sources. */
    const char* named = std::getenv("BRELLIX_SIMAVR");
    if (named != nullptr && *named != '\0') {
        std::error_code unreadable;
        if (!std::filesystem::is_regular_file(named, unreadable)) {
            error = std::string("cannot find the chip host: BRELLIX_SIMAVR names ") + named + ", which is no file";
            return false;
        }
        path = named;
        return true;
    }
    std::error_code unknown;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", unknown);
    const std::vector<std::string> candidates
        = CompanionPaths(unknown ? std::string() : self.string(), "brellix-simavr");
    if (candidates.empty()) {
        error = "cannot find the chip host: the folder of the runner is unknown";
        return false;
    }
    for (const std::string& candidate : candidates) {
        std::error_code unreadable;
        if (std::filesystem::is_regular_file(candidate, unreadable)) {
            path = candidate;
            return true;
        }
    }
    error = "cannot find the chip host: neither " + candidates[0] + " nor " + candidates[1]
        + " exists (it is built where libsimavr-dev is installed)";
    return false;
}

bool CheckChipSteps(const Scenario& scenario, ScenarioFault& fault)
{
    for (const Step& step : scenario.steps) {
        if (step.kind != StepKind::Tick && step.kind != StepKind::Screenshot)
            continue;
        fault.line = step.line;
        fault.col = step.column;
        fault.message = step.kind == StepKind::Tick
            ? "tick has no meaning for a chip firmware, which keeps its own time: use delay"
            : "take-screenshot is not taken of a chip firmware yet";
        return false;
    }
    return true;
}

RunResult RunChipScenario(const Scenario& scenario, const ChipOptions& options)
{
    ChipWalk walk(scenario, options);
    return walk.Run();
}
