// A chip firmware as a device: its chip host's session, on the chip's own
// time. A press holds its key 100 ms and lets it go for 100 ms, as a finger
// does; a wait runs the chip until its module shows something else; the
// module is always seen in the module look. A crash, a sleep with interrupts
// off, a reset loop, a lost host or the --timeout ends the run with the
// chip's time.
#ifndef BRELLIX_CHIP_CHIP_DEVICE_H
#define BRELLIX_CHIP_CHIP_DEVICE_H

#include <string>
#include <vector>

#include "chip/chip_session.h"
#include "scenario/device.h"
#include "scenario/engine_device.h" /* DeviceLook */
#include "scenario/run_observer.h"
#include "scenario/scenario.h"
#include "scenario/step_runner.h"

class ChipDevice : public Device {
public:
    /** session is started; look's ROM and colours draw its glass; board
        names its keys, encoders and inputs by the codes the steps give. A
        run that avr-gdb holds waits for it to let go when waitsForGdb (the
        runner), else ends short (the window, whose clock goes on). */
    ChipDevice(ChipSession& session, const DeviceLook& look, double timeout, const ScenarioBoard& board,
        bool waitsForGdb = true);

    bool Key(uint8_t code, bool down) override;
    bool Turn(uint8_t encoder, bool clockwise) override;
    bool SetVoltage(uint8_t input, uint16_t mv) override;
    bool WriteSerial(std::string_view bytes) override;
    bool ReadPin(std::string_view pin, uint8_t& level) override;
    const std::string& SerialOutput() const override { return m_session.SerialOutput(); }
    bool RunTo(uint64_t ns, bool untilChange) override;
    uint64_t Now() const override { return m_session.Status().ns; }
    const PanelView& Panel() override;
    bool Glass(std::vector<uint32_t>& argb) override;
    uint64_t PressNs() const override;
    std::string TimeText(uint64_t ns) const override;
    const LcdBusyDrops* Drops() const override { return &m_drops; }
    const TimingFaults* Timing() const override { return &m_session.Status().timing; }
    std::string Failure() const override { return m_failure; }
    bool TimedOut() const override { return m_session.TimedOut(); }
    bool Lost() const override { return !m_failure.empty(); }

private:
    /** After each answer: a lost host or a chip that stopped loses the device. */
    bool Heard(bool answered);

    ChipSession& m_session;
    DeviceLook m_look;
    ScenarioBoard m_board;
    double m_timeout;
    bool m_waitsForGdb;
    PanelView m_view;
    bool m_viewFresh = false; /* m_view is the panel since the last command */
    LcdBusyDrops m_drops = {};
    std::string m_failure;
};

/** Controllers whose glass shows a chip's panel with the ROM rom, and that
    glass, their blink phase counted from the module's power-on,
    CHIP_STARTUP_MS before chip time 0: LcdLookRenderGlass(glass, chip time,
    ...) draws the chip's module. */
void ChipGlass(const PanelView& panel, LcdRomTable rom, LcdController (&lcd)[2], LcdGlass& glass);

/** Which of the module's blink phases chip time ns falls in. */
uint64_t ChipBlinkPhase(uint64_t ns);

/** Whether a chip can take every step of scenario; else fault names the
    first one it cannot (tick). */
bool CheckChipSteps(const Scenario& scenario, ScenarioFault& fault);

/** Run scenario from the chip's power-on in a chip host of its own, started
    with options; observer hears of the steps as it asks. With vcd, the
    wired signals' VCD is left there (empty if the host never started). */
RunResult RunChipScenario(const Scenario& scenario, const ChipOptions& options, const DeviceLook& look,
    const StepRunnerOptions& steps, RunObserver& observer, std::string* vcd = nullptr);

#endif
