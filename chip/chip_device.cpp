// The chip host's session behind the device seam.
#include "chip/chip_device.h"

#include <cstdio>
#include <cstring>

#include "chip/chip_protocol.h"
#include "module/lcd_look.h"
#include "scenario/cell_text.h"
#include "scenario/step_checks.h"
#include "scenario/step_runner.h"

namespace {

constexpr uint64_t NS_PER_MS = 1000000;

} // namespace

ChipDevice::ChipDevice(
    ChipSession& session, const DeviceLook& look, double timeout, const ScenarioBoard& board, bool waitsForGdb)
    : m_session(session)
    , m_look(look)
    , m_board(board)
    , m_timeout(timeout)
    , m_waitsForGdb(waitsForGdb)
{ }

bool ChipDevice::Heard(bool answered)
{
    m_viewFresh = false;
    if (!m_failure.empty())
        return false;
    if (!answered) {
        if (m_session.TimedOut()) {
            char limit[96];
            std::snprintf(limit, sizeof limit, "did not end within %gs (--timeout); the chip was stopped", m_timeout);
            m_failure = limit;
        } else {
            m_failure = m_session.Failure();
        }
        return false;
    }
    const ChipStatus& status = m_session.Status();
    m_drops.count = status.drops;
    m_drops.kind = static_cast<uint8_t>(status.dropKind < 3 ? status.dropKind : 0);
    m_drops.code = static_cast<uint8_t>(status.dropCode);
    m_drops.timeNs = status.dropNs;
    m_failure = ChipStopText(status);
    return m_failure.empty();
}

bool ChipDevice::Key(uint8_t code, bool down)
{
    for (const BoardKey& key : m_board.keys)
        if (key.code == code)
            return Heard(m_session.Key(key.name, down));
    m_failure = "no key has the code " + std::to_string(code);
    return false;
}

bool ChipDevice::Turn(uint8_t encoder, bool clockwise)
{
    return Heard(m_session.Turn(m_board.encoders.at(encoder).name, clockwise));
}

bool ChipDevice::SetVoltage(uint8_t input, uint16_t mv)
{
    return Heard(m_session.SetVoltage(m_board.analogs.at(input), mv));
}

bool ChipDevice::WriteSerial(std::string_view bytes)
{
    return Heard(m_session.WriteSerial(bytes));
}

bool ChipDevice::ReadPin(std::string_view pin, uint8_t& level)
{
    return Heard(m_session.ReadPin(std::string(pin), level));
}

bool ChipDevice::RunTo(uint64_t ns, bool untilChange)
{
    bool heard = Heard(m_session.Run(ns > Now() ? ns - Now() : 0, untilChange));
    /* Held by avr-gdb: the host runs the rest of the stretch once it lets go. */
    while (heard && m_waitsForGdb && m_session.Status().Held())
        heard = Heard(m_session.Resume());
    return heard;
}

const PanelView& ChipDevice::Panel()
{
    if (m_viewFresh || !m_failure.empty())
        return m_view;
    if (!m_session.ReadPanel(m_view)) {
        Heard(false);
        return m_view;
    }
    m_viewFresh = true;
    return m_view;
}

bool ChipDevice::Glass(std::vector<uint32_t>& argb)
{
    LcdController lcd[2];
    LcdGlass glass;
    ChipGlass(Panel(), LcdRomOf(m_look.rom), lcd, glass);
    const uint16_t width = LcdLookWidthOf(glass.geometry);
    argb.resize(size_t{width} * LcdLookHeightOf(glass.geometry));
    LcdLookRenderGlass(glass, Now(), m_look.scheme, argb.data(), width);
    return true;
}

uint64_t ChipDevice::PressNs() const
{
    return uint64_t{CHIP_KEY_PRESS_MS} * NS_PER_MS;
}

std::string ChipDevice::TimeText(uint64_t ns) const
{
    return FormatChipTime(ns);
}

void ChipGlass(const PanelView& panel, LcdRomTable rom, LcdController (&lcd)[2], LcdGlass& glass)
{
    PanelGlass(panel, rom, lcd, glass);
    for (LcdController& controller : lcd)
        controller.m_powerOnNs = 0 - uint64_t{CHIP_STARTUP_MS} * NS_PER_MS; /* the blink's phase is the module's own */
}

uint64_t ChipBlinkPhase(uint64_t ns)
{
    return (ns + uint64_t{CHIP_STARTUP_MS} * NS_PER_MS) / LCD_BLINK_PHASE_NS;
}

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

RunResult RunChipScenario(const Scenario& scenario, const ChipOptions& options, const DeviceLook& look,
    const StepRunnerOptions& steps, RunObserver& observer, std::string* vcd)
{
    ChipSession session;
    ChipOptions traced = options;
    traced.pinTrace = vcd != nullptr;
    if (vcd != nullptr)
        vcd->clear();
    if (!session.Start(traced)) {
        RunResult result;
        result.outcome = RunOutcome::Broken;
        result.deviceLost = true;
        result.report = OneLine(scenario.path) + ": " + session.Failure() + "\n";
        return result;
    }
    ChipDevice device(session, look, options.timeout, scenario.board);
    RunResult result = RunSteps(scenario, device, observer, steps);
    std::string unread; /* a trace cut short is a part of one: what it holds is true */
    if (vcd != nullptr)
        session.PinTrace(*vcd, unread);
    return result;
}
