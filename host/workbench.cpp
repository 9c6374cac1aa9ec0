// The command line, its files, and the recorder or player on the window.
#include "workbench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "chip/chip_arguments.h"
#include "chip/chip_device.h"
#include "chip/chip_elf.h"
#include "chip/chip_scenario_board.h"
#include "chip/chip_wiring_file.h"
#include "chip_clock.h"
#include "my_brellix_dlg.h"
#include "quit_signals.h"
#include "scenario/cell_text.h"
#include "scenario/file_io.h"
#include "scenario/scenario_run.h"
#include "scenario_player.h"
#include "scenario_recorder.h"
#include "window_device.h"

namespace {

const char DESCRIPTION[] = R"(The simulator window of a 16x2 character LCD with a five-key pad.

Keys: + and - (main keyboard or keypad), S switch, O ok, C cancel (with
--avr held as long as the key or button is, and at least 100 ms). P pauses
and resumes the blink clock, T ticks it once while paused, Ctrl+C copies the
panel as an expect-lcd step, E inserts one while recording. Tab, Shift+Tab,
Enter, Space, Escape and the arrows work as in any dialog.

With --avr the window shows the wiring's parts under the module: its keys,
a knob for each encoder (the mouse wheel, or the arrow keys while it has the
focus, turns it a detent a notch; a click pushes it), a grid for each
keypad, a slider for each analog input, D13's LED, and a serial pane that
shows UART0's output and sends a line with a newline.

Exit status: 0 normally; 1 a played scenario failed an expectation, or the
chip of --avr stopped (crashed, slept with interrupts off, reset in a loop);
2 a wrong command line, a scenario that %1 refuses, a file that cannot be
written or may not be (a --record FILE must be missing or a regular file), or
with --avr a file that is not an AVR ELF or a chip host that does not start.)";

/* The runner that comes with this window: <name>-run beside <name>. */
QString Runner()
{
    return QString::fromLocal8Bit(program_invocation_short_name) + QStringLiteral("-run");
}

/* One line on stderr, naming the program. */
int Say(const std::string& line)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, OneLine(line).c_str());
    return WORKBENCH_BAD;
}

int Refuse(const QString& message)
{
    Say(message.toStdString());
    std::fprintf(stderr, "Try '%s --help'.\n", program_invocation_short_name);
    return WORKBENCH_BAD;
}

/* The value of a --NAME option as its bytes on the command line: a file name
   need not be text in the locale's encoding, and a QString would change it. */
std::string RawValue(int argc, char** argv, std::string_view name)
{
    const std::string option = "--" + std::string(name);
    std::string value;
    for (int i = 1; i < argc && std::string_view(argv[i]) != "--"; ++i) {
        const std::string_view arg = argv[i];
        if (arg == option && i + 1 < argc)
            value = argv[++i];
        else if (arg.substr(0, option.size() + 1) == option + "=")
            value = arg.substr(option.size() + 1);
    }
    return value;
}

/* Whether a file can be made beside path, as the write at the end makes
   one: tried with a hidden file, removed at once. */
bool CanCreateBeside(const std::string& path, std::string& error)
{
    std::string trial = path.substr(0, path.rfind('/') + 1) + ".record-trial.XXXXXX"; /* npos + 1 is 0 */
    const int fd = mkstemp(trial.data());
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    close(fd);
    unlink(trial.c_str());
    return true;
}

/* Options read into options, or the exit status when the program ends here. */
std::optional<int> ReadOptions(int& argc, char** argv, WorkbenchOptions& options)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(DESCRIPTION).arg(Runner()));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption record(QStringLiteral("record"),
        QStringLiteral("Record every key press and blink tick from power-on as a scenario for %1, "
                       "written to <FILE> when the window closes (Escape, close box, SIGINT, SIGTERM).")
            .arg(Runner()),
        QStringLiteral("FILE"));
    const QCommandLineOption play(QStringLiteral("play"),
        QStringLiteral("Play the scenario <FILE> in the window on the real clock, printing each failed "
                       "expectation as %1 does.")
            .arg(Runner()),
        QStringLiteral("FILE"));
    const QCommandLineOption speed(QStringLiteral("speed"),
        QStringLiteral("With --play: run <X> times as fast (default 1); the blink interval scales with it."),
        QStringLiteral("X"));
    const QCommandLineOption exitAtEnd(QStringLiteral("exit"),
        QStringLiteral("With --play: close the window after the last step, with %1's exit status.").arg(Runner()));
    const QCommandLineOption lookOption(QStringLiteral("look"),
        QStringLiteral("The panel as classic text cells, or as the module: the firmware drives a model of the "
                       "module through its 4-bit driver (classic|module; the firmware's LOOK by default)."),
        QStringLiteral("LOOK"));
    const QCommandLineOption romOption(
        QStringLiteral("rom"), QStringLiteral("The module's character ROM (a00|a02)."), QStringLiteral("ROM"));
    const QCommandLineOption colorsOption(
        QStringLiteral("colors"), QStringLiteral("The module's glass (yellow-green|blue)."), QStringLiteral("COLORS"));
    const QCommandLineOption avrOption(QStringLiteral("avr"),
        QStringLiteral("Run the AVR firmware <FILE.elf> in the chip host on the real clock, its module "
                       "in the module look (ROM a00 and yellow-green unless --rom and --colors say)."),
        QStringLiteral("FILE.elf"));
    const QCommandLineOption wiringOption(QStringLiteral("wiring"),
        QStringLiteral("With --avr: how the module and the keys are wired (keypad-shield, i2c-0x27, i2c-0x3f, "
                       "or a wiring file)."),
        QStringLiteral("NAME|FILE"));
    const QCommandLineOption mhzOption(QStringLiteral("mhz"),
        QStringLiteral("With --avr: the chip's clock, 1-32 MHz (the ELF's .mmcu clock, else 16)."),
        QStringLiteral("N"));
    const QCommandLineOption mcuOption(QStringLiteral("mcu"),
        QStringLiteral("With --avr: the chip, over the wiring file's mcu: and the ELF's .mmcu (atmega328p unless "
                       "they say; atmega2560, atmega1284p, ... as %1 --help lists).")
            .arg(Runner()),
        QStringLiteral("NAME"));
    const QCommandLineOption sizeOption(QStringLiteral("size"),
        QStringLiteral("With --avr: the module's size, over the wiring's (%1; 16x2).")
            .arg(QLatin1String(g_lcdGeometryNames)),
        QStringLiteral("COLSxROWS"));
    const QCommandLineOption gdbOption(QStringLiteral("gdb"),
        QStringLiteral("With --avr: hold the chip before its first instruction until avr-gdb attaches on "
                       "127.0.0.1:<PORT> (the loopback address only); the chip's time stands still while avr-gdb "
                       "holds it."),
        QStringLiteral("PORT"));
    const QCommandLineOption vcdOption(QStringLiteral("vcd"),
        QStringLiteral("With --avr: write the wired signals' value change dump (VCD) on chip time to <FILE> when "
                       "the window closes, whole or not at all, as %1 --vcd does.")
            .arg(Runner()),
        QStringLiteral("FILE"));
    parser.addOptions({record, play, speed, exitAtEnd, lookOption, romOption, colorsOption, avrOption, wiringOption,
        mhzOption, mcuOption, sizeOption, gdbOption, vcdOption});
    if (!parser.parse(arguments))
        return Refuse(parser.errorText());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        const QCoreApplication named(argc, argv); /* the usage line names the program as typed */
        std::fputs(qPrintable(parser.helpText()), stdout);
        return WORKBENCH_OK;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", program_invocation_short_name, BRELLIX_VERSION);
        return WORKBENCH_OK;
    }
    if (!parser.positionalArguments().isEmpty())
        return Refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(record) && parser.isSet(play))
        return Refuse(QStringLiteral("--record and --play do not go together"));
    if (!parser.isSet(play) && (parser.isSet(speed) || parser.isSet(exitAtEnd)))
        return Refuse(QStringLiteral("--speed and --exit go with --play"));
    if (parser.isSet(vcdOption) && !parser.isSet(avrOption))
        return Refuse(QStringLiteral("--vcd goes with --avr FILE.elf: it traces the pins of a chip"));
    if (parser.isSet(vcdOption))
        options.vcdPath = RawValue(argc, argv, "vcd");
    const auto choose = [&parser](const QCommandLineOption& option, auto parse, auto* into, const char* names) {
        if (!parser.isSet(option) || parse(parser.value(option).toUtf8().constData(), into))
            return true;
        Refuse(QStringLiteral("--%1 takes %2, not '%3'")
                   .arg(option.names().constFirst(), QLatin1String(names), parser.value(option)));
        return false;
    };
    std::string chipError;
    const ChipArguments chip{parser.isSet(avrOption) ? RawValue(argc, argv, "avr") : std::string(),
        parser.value(wiringOption).toStdString(), parser.value(mhzOption).toStdString(),
        parser.value(lookOption).toStdString(), parser.value(sizeOption).toStdString(),
        parser.value(gdbOption).toStdString(), parser.value(mcuOption).toStdString()};
    ChipChoices choices;
    if (!CheckChipArguments(chip, choices, chipError))
        return Refuse(QString::fromStdString(chipError));
    options.chipOptions.mhz = choices.mhz;
    options.mcu = choices.mcu;
    options.clocked = choices.clocked;
    options.chipOptions.gdbPort = choices.gdbPort;
    options.sized = choices.sized;
    options.chipOptions.display = choices.size;
    if (parser.isSet(avrOption)) {
        /* A chip's module, not the firmware linked in: the look's own defaults. */
        options.look = PanelLookChoice{LCD_LOOK_MODULE, LCD_ROM_A00, LCD_SCHEME_YELLOW_GREEN};
        options.chipOptions.elf = chip.avr;
        options.chipOptions.wiring = chip.wiring;
    }
    if (!choose(lookOption, ParseLcdLook, &options.look.look, g_lcdLookNames)
        || !choose(romOption, ParseLcdRom, &options.look.rom, g_lcdRomNames)
        || !choose(colorsOption, ParseLcdScheme, &options.look.scheme, g_lcdSchemeNames))
        return WORKBENCH_BAD;
    if (parser.isSet(record))
        options.recordPath = RawValue(argc, argv, "record");
    options.playPath = parser.value(play);
    options.exitAfterPlay = parser.isSet(exitAtEnd);
    if (parser.isSet(speed)) {
        bool number = false;
        options.speed = parser.value(speed).toDouble(&number);
        if (!number || !std::isfinite(options.speed) || options.speed <= 0 || options.speed > 1e6)
            return Refuse(
                QStringLiteral("--speed needs a number above 0 and up to 1000000, not '%1'").arg(parser.value(speed)));
    }
    return std::nullopt;
}

} // namespace

std::optional<int> PrepareWorkbench(int& argc, char** argv, WorkbenchOptions& options)
{
    if (const std::optional<int> status = ReadOptions(argc, argv, options))
        return status;
    const bool chip = !options.chipOptions.elf.empty();
    ChipOptions hostOptions = options.chipOptions;
    if (chip) {
        std::string error;
        /* The host gets a wiring file as its line of text; the recording
           names the file as it was given. */
        ChipFirmwareRun run;
        if (!PrepareChipFirmware(options.chipOptions.elf, options.chipOptions.wiring, options.mcu,
                options.clocked ? options.chipOptions.mhz : 0, run, error)
            || !FindChipHost(hostOptions.host, error)
            || (hostOptions.gdbPort != 0 && !GdbPortFree(hostOptions.gdbPort, error)))
            return Say(error);
        for (const std::string& warning : run.notes.warnings)
            std::fprintf(stderr, "%s\n", warning.c_str());
        options.wiring = run.wiring;
        const ChipWiring& wiring = options.wiring;
        hostOptions.wiring = run.hostWiring;
        options.chipOptions.mhz = hostOptions.mhz = run.mhz;
        if (!options.sized)
            options.chipOptions.display = hostOptions.display = wiring.display;
        options.look.display = options.chipOptions.display;
        options.board = ChipScenarioBoard(wiring, options.chipOptions.display);
        options.board.partId = run.notes.boardPart;
    }
    if (!options.playPath.isEmpty()) {
        auto scenario = std::make_shared<Scenario>();
        ScenarioFault fault;
        const std::string path = options.playPath.toStdString();
        if (!LoadScenario(path, *scenario, fault, options.board) || (chip && !CheckChipSteps(*scenario, fault))
            || !CheckScreenshotFiles(*scenario, fault)) {
            std::fprintf(stderr, "%s\n", FormatFault(path, fault).c_str());
            return WORKBENCH_BAD;
        }
        options.scenario = std::move(scenario);
    }
    if (!options.vcdPath.empty()) {
        /* After every input is read (the ELF, the wiring, the scenario),
           so that none of them is ever written over. */
        std::string error;
        if (!MayWrite(options.vcdPath, error) || !CanCreateBeside(options.vcdPath, error))
            return Say(error);
        hostOptions.pinTrace = true;
    }
    if (chip) {
        hostOptions.timeout = 10; /* to be ready; the window then gives each command as long */
        /* Started now: a host that does not start is refused before any window. */
        auto session = std::make_shared<ChipSession>();
        if (!session->Start(hostOptions))
            return Say(options.chipOptions.elf + ": " + session->Failure());
        options.chip = std::move(session);
    }
    if (!options.recordPath.empty()) {
        // Find out now, not after a long session, that the file cannot or
        // may not be written; the trial leaves nothing behind.
        std::string error;
        if (!MayWrite(options.recordPath, error) || !CanCreateBeside(options.recordPath, error))
            return Say(error);
        HoldQuitSignals();
    }
    return std::nullopt;
}

CWorkbench::CWorkbench(CMyBrellixDlg& dlg, const WorkbenchOptions& options)
    : m_session(options.chip)
    , m_vcdPath(options.vcdPath)
{
    if (options.chip != nullptr) {
        dlg.setWindowTitle(QFileInfo(QString::fromLocal8Bit(options.chipOptions.elf.c_str())).fileName());
        m_chip = std::make_unique<CChipClock>(dlg, options.chip, options.look, options.wiring, options.board);
    }
    if (!options.recordPath.empty()) {
        m_recorder = std::make_unique<CScenarioRecorder>(dlg, options.recordPath);
        if (m_chip != nullptr)
            m_recorder->FollowChip(*m_chip, options.chipOptions);
        CloseOnQuitSignals(dlg);
        Say("recording to " + options.recordPath + "; it is written when the window closes");
    }
    if (options.scenario != nullptr) {
        Device* device = nullptr;
        if (m_chip != nullptr) {
            device = &m_chip->Drive();
        } else {
            m_device = std::make_unique<CWindowDevice>(dlg);
            device = m_device.get();
        }
        m_player
            = std::make_unique<CScenarioPlayer>(dlg, *device, options.scenario, options.speed, options.exitAfterPlay);
    }
}

CWorkbench::~CWorkbench() = default;

int CWorkbench::Finish()
{
    int status = m_chip != nullptr && m_chip->Stopped() ? WORKBENCH_FAILED : WORKBENCH_OK;
    if (!m_vcdPath.empty() && m_session != nullptr) {
        std::string vcd;
        std::string error;
        if (!m_session->PinTrace(vcd, error) || !WriteFileAtomically(m_vcdPath, vcd, error)) {
            Say(error);
            status = WORKBENCH_BAD;
        }
    }
    if (m_recorder != nullptr) {
        std::string error;
        if (m_recorder->Save(error))
            return status;
        // The file was writable at start; a session is not lost for that,
        // unless stdout fails too, which is said.
        Say(error + "; the recording follows on stdout");
        const QByteArray text = m_recorder->Text().toUtf8();
        if (std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout)
                != static_cast<size_t>(text.size())
            || std::fflush(stdout) != 0)
            Say(std::string("cannot write the recording on stdout either: ") + std::strerror(errno)
                + "; the session is lost");
        return WORKBENCH_BAD;
    }
    if (m_player != nullptr) {
        if (!m_player->Finished()) {
            Say("the window closed before the last step of " + m_player->Path());
            return status == WORKBENCH_BAD ? status : WORKBENCH_FAILED;
        }
        return status == WORKBENCH_BAD ? status : m_player->ExitStatus();
    }
    return status;
}
