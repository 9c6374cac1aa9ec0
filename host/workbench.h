// The command line of the window and what it asks for beyond the plain
// window: recording a scenario or playing one. Everything that can go wrong
// with the command line or its files is found here, before any window opens.
#ifndef BRELLIX_WORKBENCH_H
#define BRELLIX_WORKBENCH_H

#include <QString>

#include <memory>
#include <optional>
#include <string>

#include "chip/chip_session.h"
#include "chip/chip_wiring.h"
#include "module_glass.h" /* PanelLookChoice */
#include "scenario/scenario.h"

class CChipClock;
class CWindowDevice;
class CMyBrellixDlg;
class CScenarioPlayer;
class CScenarioRecorder;

enum WorkbenchExit : int {
    WORKBENCH_OK = 0,
    WORKBENCH_FAILED = 1, /* an expectation failed while playing */
    WORKBENCH_BAD = 2,    /* bad command line, or a file that cannot be read or written */
};

struct WorkbenchOptions {
    std::string recordPath; /* the bytes given, which need not be text */
    QString playPath;
    double speed = 1.0;
    bool exitAfterPlay = false;
    /** The firmware's look (set before PrepareWorkbench), then the options'. */
    PanelLookChoice look;
    /** The scenario of playPath, read and checked. */
    std::shared_ptr<const Scenario> scenario;
    /** --avr FILE.elf, --wiring, --mhz and --size: the chip host to start. */
    ChipOptions chipOptions;
    bool sized = false;   /* --size given: over the wiring's display */
    uint8_t mcu = 0xFF;   /* --mcu as an index of CHIP_MCUS; 0xFF: not given */
    bool clocked = false; /* --mhz given: over the ELF's .mmcu clock */
    /** What the scenarios are read for: the engine's board, or the wiring's. */
    ScenarioBoard board = EngineBoard();
    /** With --avr: the wiring, whose parts the window shows. */
    ChipWiring wiring;
    std::string vcdPath; /* --vcd FILE: the chip's pins, written when the window closes */
    /** Its session, started and ready: the window is on a chip firmware. */
    std::shared_ptr<ChipSession> chip;
};

/** Read the command line and check its files: --help and --version print
    and give WORKBENCH_OK; a wrong option, a scenario the runner would refuse
    or a record file that cannot or may not be written (as the runner's
    MayWrite says), and with --avr a file that is not an AVR ELF, a chip
    host that cannot be found or does not start, print one message on
    stderr and give WORKBENCH_BAD.
    Messages name the program as it was started. Returns nothing when the
    window should open. */
std::optional<int> PrepareWorkbench(int& argc, char** argv, WorkbenchOptions& options);

/** Recording or playing on one window for as long as it is open. */
class CWorkbench {
public:
    CWorkbench(CMyBrellixDlg& dlg, const WorkbenchOptions& options);
    ~CWorkbench();
    CWorkbench(const CWorkbench&) = delete;
    CWorkbench& operator=(const CWorkbench&) = delete;

    /** After the window has closed: write the recording, report the play;
        the program's exit status. */
    int Finish();

private:
    std::unique_ptr<CChipClock> m_chip;
    std::unique_ptr<CWindowDevice> m_device; /* the firmware in the dialog, for the player */
    std::unique_ptr<CScenarioRecorder> m_recorder;
    std::unique_ptr<CScenarioPlayer> m_player;
    std::shared_ptr<ChipSession> m_session; /* with --vcd: its pins' trace */
    std::string m_vcdPath;
};

#endif
