// The steps of a scenario on a chip's time, one command to its host at a
// time. Checks and the failure report are the engine firmware's own
// (CheckExpectation), so both kinds of firmware fail alike.
#include "chip/chip_run.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "module/lcd_look.h"
#include "scenario/cell_text.h"
#include "scenario/module_notes.h"
#include "scenario/screenshot.h"
#include "scenario/step_walk.h"

namespace {

constexpr uint64_t NS_PER_MS = 1000000;
constexpr uint64_t PRESS_NS = 100 * NS_PER_MS; /* held, then let go, as long each */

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
    ChipWalk(const Scenario& scenario, const ChipOptions& options, const RunOptions& run)
        : m_scenario(scenario)
        , m_options(options)
        , m_run(run)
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
        case StepKind::Screenshot:
            return Screenshot(step);
        case StepKind::Tick:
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
        m_result.report += Notes(panel);
        m_result.outcome = RunOutcome::Failed;
        return false;
    }

    /* The module's glass as the module look draws it at the chip's time. */
    bool Screenshot(const Step& step)
    {
        ChipPanel panel;
        if (!Heard(m_session.ReadPanel(panel)))
            return false;
        LcdController lcd;
        ChipPanelGlass(panel, LcdRomOf(m_run.rom), lcd);
        m_image.resize(static_cast<size_t>(LCD_LOOK_WIDTH) * LCD_LOOK_HEIGHT);
        const uint64_t now = m_session.Status().ns;
        LcdLookRender(lcd, now, m_run.scheme, m_image.data(), LCD_LOOK_WIDTH);
        return TakeScreenshot(
            m_scenario, step, now / NS_PER_MS, ShotPanel{panel.cells, m_image.data()}, m_run.artifacts, m_result);
    }

    /* The glyphs and the cursor under a failure's panels, as for a module panel. */
    static std::string Notes(const ChipPanel& panel)
    {
        LcdController lcd;
        ChipPanelGlass(panel, nullptr, lcd);
        return ModulePanelNotes(lcd, panel.cells);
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
                m_result.report += Notes(panel);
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
        Lose(StepPlace(m_scenario, *m_step) + ": " + ChipStopText(status));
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
    const RunOptions& m_run;
    ChipSession m_session;
    std::vector<uint32_t> m_image; /* a screenshot's glass */
    RunResult m_result;
    const Step* m_step = nullptr;
    const Step* m_firstDropStep = nullptr;
    std::string m_warning;
};

} // namespace

bool CheckChipSteps(const Scenario& scenario, ScenarioFault& fault)
{
    for (const Step& step : scenario.steps) {
        if (step.kind != StepKind::Tick)
            continue;
        fault.line = step.line;
        fault.col = step.column;
        fault.message = "tick has no meaning for a chip firmware, which keeps its own time: use delay";
        return false;
    }
    return true;
}

RunResult RunChipScenario(const Scenario& scenario, const ChipOptions& options, const RunOptions& run)
{
    ChipWalk walk(scenario, options, run);
    return walk.Run();
}
