// The command line, its files, and the recorder or player on the window.
#include "workbench.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>

#include <cmath>
#include <cstdio>

#include "my_brellix_dlg.h"
#include "quit_signals.h"
#include "scenario_player.h"
#include "scenario_recorder.h"
#include "scenario_run.h"

namespace {

const char DESCRIPTION[] = R"(The simulator window of a 16x2 character LCD with a five-key pad.

Keys: + and - (main keyboard or keypad), S switch, O ok, C cancel. P pauses
and resumes the blink clock, T ticks it once while paused, Ctrl+C copies the
panel as an expect-lcd step, E inserts one while recording. Tab, Shift+Tab,
Enter, Space, Escape and the arrows work as in any dialog.

Exit status: 0 normally; 1 a played scenario failed an expectation; 2 a wrong
command line, a scenario that brellix-run refuses, or a file that cannot be
written.)";

int Refuse(const QString& message)
{
    std::fprintf(stderr, "brellix: %s\nTry 'brellix --help'.\n", qPrintable(message));
    return WORKBENCH_BAD;
}

int CannotWrite(const QString& path, const QString& why)
{
    std::fprintf(stderr, "brellix: cannot write %s: %s\n", qPrintable(path), qPrintable(why));
    return WORKBENCH_BAD;
}

/* Options read into options, or the exit status when the program ends here. */
std::optional<int> ReadOptions(int& argc, char** argv, WorkbenchOptions& options)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(DESCRIPTION));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption record(QStringLiteral("record"),
        QStringLiteral("Record every key press and blink tick from power-on as a scenario for brellix-run, "
                       "written to <FILE> when the window closes (Escape, close box, SIGINT, SIGTERM)."),
        QStringLiteral("FILE"));
    const QCommandLineOption play(QStringLiteral("play"),
        QStringLiteral("Play the scenario <FILE> in the window on the real clock, printing each failed "
                       "expectation as brellix-run does."),
        QStringLiteral("FILE"));
    const QCommandLineOption speed(QStringLiteral("speed"),
        QStringLiteral("With --play: run <X> times as fast (default 1); the blink interval scales with it."),
        QStringLiteral("X"));
    const QCommandLineOption exitAtEnd(QStringLiteral("exit"),
        QStringLiteral("With --play: close the window after the last step, with brellix-run's exit status."));
    parser.addOptions({record, play, speed, exitAtEnd});
    if (!parser.parse(arguments))
        return Refuse(parser.errorText());
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        const QCoreApplication named(argc, argv); /* the usage line names the program as typed */
        std::fputs(qPrintable(parser.helpText()), stdout);
        return WORKBENCH_OK;
    }
    if (parser.isSet(version)) {
        std::printf("brellix %s\n", BRELLIX_VERSION);
        return WORKBENCH_OK;
    }
    if (!parser.positionalArguments().isEmpty())
        return Refuse(QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    if (parser.isSet(record) && parser.isSet(play))
        return Refuse(QStringLiteral("--record and --play do not go together"));
    if (!parser.isSet(play) && (parser.isSet(speed) || parser.isSet(exitAtEnd)))
        return Refuse(QStringLiteral("--speed and --exit go with --play"));
    options.recordPath = parser.value(record);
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
    if (!options.playPath.isEmpty()) {
        auto scenario = std::make_shared<Scenario>();
        ScenarioFault fault;
        const std::string path = options.playPath.toStdString();
        if (!LoadScenario(path, *scenario, fault) || !CheckGoldenImages(*scenario, fault)) {
            std::fprintf(stderr, "%s\n", FormatFault(path, fault).c_str());
            return WORKBENCH_BAD;
        }
        options.scenario = std::move(scenario);
    }
    if (!options.recordPath.isEmpty()) {
        // Find out now, not after a long session, that the file cannot be
        // written; the trial leaves nothing behind.
        QSaveFile trial(options.recordPath);
        if (!trial.open(QIODevice::WriteOnly))
            return CannotWrite(options.recordPath, trial.errorString());
        trial.cancelWriting();
        HoldQuitSignals();
    }
    return std::nullopt;
}

CWorkbench::CWorkbench(CMyBrellixDlg& dlg, const WorkbenchOptions& options)
{
    if (!options.recordPath.isEmpty()) {
        m_recorder = std::make_unique<CScenarioRecorder>(dlg, options.recordPath);
        CloseOnQuitSignals(dlg);
        std::fprintf(
            stderr, "brellix: recording to %s; it is written when the window closes\n", qPrintable(options.recordPath));
    }
    if (options.scenario != nullptr)
        m_player = std::make_unique<CScenarioPlayer>(dlg, options.scenario, options.speed, options.exitAfterPlay);
}

CWorkbench::~CWorkbench() = default;

int CWorkbench::Finish()
{
    if (m_recorder != nullptr) {
        QString error;
        if (m_recorder->Save(error))
            return WORKBENCH_OK;
        // The file was writable at start; a session is not lost for that.
        CannotWrite(m_recorder->Path(), error + QStringLiteral("; the recording follows on stdout"));
        std::fputs(m_recorder->Text().toUtf8().constData(), stdout);
        return WORKBENCH_BAD;
    }
    if (m_player != nullptr) {
        if (!m_player->Finished()) {
            std::fprintf(stderr, "brellix: the window closed before the last step of %s\n", m_player->Path().c_str());
            return WORKBENCH_FAILED;
        }
        return m_player->ExitStatus();
    }
    return WORKBENCH_OK;
}
