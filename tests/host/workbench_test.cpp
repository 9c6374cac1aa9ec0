// The window as a workbench: a session recorded through real clicks,
// shortcuts and ticks replays in the runner to the very same panels, and
// the program's command line, recording and playing, driven as a user or a
// CI job drives them.
#include <QDir>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <sys/resource.h>

#include <csignal>
#include <memory>
#include <vector>

#include "device/demo_settings.h"
#include "my_brellix_app.h"
#include "my_brellix_dlg.h"
#include "port/power_on.h"
#include "scenario/scenario.h"
#include "scenario/scenario_run.h"
#include "scenario/step_runner.h"
#include "scenario_player.h"
#include "scenario_recorder.h"
#include "window_device.h"

namespace {

QByteArray Cells(const uint8_t* text)
{
    return {reinterpret_cast<const char*>(text), LCD_CELLS};
}

/* The panel after every key and tick of a scenario, as the runner runs it. */
class PanelLog : public DeviceEventTap {
public:
    bool Key(uint8_t code) override
    {
        (void)code;
        panels.push_back(Cells(g_pLcdDlg->m_lcdText));
        return true;
    }
    bool Tick() override
    {
        panels.push_back(Cells(g_pLcdDlg->m_lcdText));
        return true;
    }

    std::vector<QByteArray> panels;
};

struct Run {
    int status = -1;
    QString out;
    QString err;
};

} // namespace

class WorkbenchTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString File(const QString& name) const { return m_dir.filePath(name); }

    /** brellix with args; without a display unless offscreen, so anything
        that would open a window fails instead. */
    static std::unique_ptr<QProcess> Start(const QStringList& args, bool offscreen)
    {
        auto process = std::make_unique<QProcess>(); /* killed if a check fails first */
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QLatin1String(name));
        if (offscreen)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process->setProcessEnvironment(env);
        process->start(QStringLiteral(BRELLIX_BIN), args);
        return process;
    }
    /** A shell script on the offscreen platform, with the window as "$BIN",
        the runner as "$RUN" and a folder of its own as "$DIR". */
    static Run Shell(const QString& script, const QString& dir)
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("BIN"), QStringLiteral(BRELLIX_BIN));
        env.insert(QStringLiteral("RUN"), QStringLiteral(BRELLIX_RUN));
        env.insert(QStringLiteral("DIR"), dir);
        process->setProcessEnvironment(env);
        process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
        return Finish(process);
    }
    /** Record into the file $f for a moment, then end the window with
        SIGTERM; the script goes on after that with the window's err in $DIR/err. */
    static QString RecordBriefly(const QString& bin)
    {
        return bin
            + QStringLiteral(" --record \"$f\" 2>\"$DIR/err\" & p=$!; n=0; "
                             "until grep -q \"recording to\" \"$DIR/err\" || [ $n -gt 100 ]; do "
                             "sleep 0.1; n=$((n+1)); done; kill -TERM $p; wait $p; echo \"status $?\"; ");
    }

    /** brellix-run with args, as CI runs it. */
    static Run RunHeadless(const QStringList& args)
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral(BRELLIX_RUN_BIN), args);
        return Finish(process);
    }
    static Run Finish(const std::unique_ptr<QProcess>& process)
    {
        Run run;
        if (process->waitForFinished(20000) && process->exitStatus() == QProcess::NormalExit)
            run.status = process->exitCode();
        run.out = QString::fromUtf8(process->readAllStandardOutput());
        run.err = QString::fromUtf8(process->readAllStandardError());
        return run;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void recordingReplaysToTheSamePanels()
    {
        RestoreDemoSettings();
        g_blinkPhase = 0;
        const QString path = File(QStringLiteral("session.yaml"));
        std::vector<QByteArray> shown; /* the panel after every key and tick */
        {
            CMyBrellixDlg dlg;
            CScenarioRecorder recorder(dlg, QFile::encodeName(path).toStdString());
            const auto log = [&] { shown.push_back(Cells(dlg.m_lcdText)); };
            connect(&dlg, &CMyBrellixDlg::keyPressed, this, log);
            connect(&dlg, &CMyBrellixDlg::ticked, this, log);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QWindow* window = dlg.windowHandle();
            const auto click = [&](const char* name) {
                auto* button = dlg.findChild<QPushButton*>(QLatin1String(name));
                QTest::mouseClick(window, Qt::LeftButton, {}, button->geometry().center());
            };
            const auto key = [&](Qt::Key k, Qt::KeyboardModifiers m = {}) { QTest::keyClick(window, k, m); };
            const auto runClockFor = [&](size_t ticks) {
                key(Qt::Key_P); /* resume */
                const size_t from = shown.size();
                QTRY_VERIFY(shown.size() >= from + ticks);
                key(Qt::Key_P);
            };

            dlg.setBlinkInterval(15);
            key(Qt::Key_P); /* the clock stands while keys are pressed */
            runClockFor(3);
            click("keyOk"); /* main menu */
            key(Qt::Key_Plus, Qt::KeypadModifier);
            key(Qt::Key_O); /* Parameter2 */
            key(Qt::Key_T);
            key(Qt::Key_T);
            key(Qt::Key_E);      /* an expect-lcd of Parameter2, 20 shown or blinked off */
            key(Qt::Key_Return); /* the focused "+" */
            key(Qt::Key_Plus);
            runClockFor(2);
            key(Qt::Key_Minus);
            key(Qt::Key_T);
            click("keyOk"); /* stored: main menu */
            key(Qt::Key_S);
            key(Qt::Key_C);
            runClockFor(1);
            QVERIFY(recorder.Text().contains(QStringLiteral("- expect-lcd: [\"Parameter2:\", ")));
            std::string error;
            QVERIFY2(recorder.Save(error), error.c_str());
        }

        Scenario scenario;
        ScenarioFault fault;
        QVERIFY2(LoadScenario(path.toStdString(), scenario, fault), FormatFault(path.toStdString(), fault).c_str());
        PanelLog replayed;
        RestoreDemoSettings();
        {
            FirmwareDevice device(DeviceLook{}, &replayed, true);
            RunObserver nobody;
            RunSteps(scenario, device, nobody, StepRunnerOptions{});
        }
        QCOMPARE(replayed.panels, shown);
        QCOMPARE(RunScenario(scenario, RunOptions{}).outcome, RunOutcome::Passed); /* the expect-lcds hold */
    }

    void playingPausesAndStepsTheScenarioClock()
    {
        RestoreDemoSettings();
        g_blinkPhase = 0;
        auto scenario = std::make_shared<Scenario>();
        ScenarioFault fault;
        QVERIFY(ParseScenario("name: ticks\nversion: 1\nsteps:\n  - tick: 4\n", *scenario, fault));
        CMyBrellixDlg dlg;
        std::vector<uint8_t> phases;
        connect(&dlg, &CMyBrellixDlg::ticked, this, [&phases](uint8_t phase) { phases.push_back(phase); });
        CWindowDevice device(dlg);
        CScenarioPlayer player(dlg, device, scenario, 4.0, false); /* a tick every 75 ms */
        dlg.PauseClock(true);
        QTest::qWait(200);
        QVERIFY(phases.empty());
        dlg.StepClock();
        dlg.StepClock();
        QCOMPARE(phases, (std::vector<uint8_t>{0, 1}));
        dlg.PauseClock(false);
        QTRY_VERIFY(player.Finished());
        QCOMPARE(phases, (std::vector<uint8_t>{0, 1, 0, 1}));
        QCOMPARE(player.ExitStatus(), 0);
    }

    void playedWaitsEndWhereTheRunnersDo_data()
    {
        /* Parameter2 blanks its value on off-phase ticks and shows it on
           the others: a wait for "20" is met at the second tick, 0.600s,
           long before its timeout, and the tick after it blanks the value
           again. Played to the timeout instead, the tick after it would
           show the value. */
        QTest::addColumn<QString>("after");  /* the steps after the press and the wait */
        QTest::addColumn<QString>("report"); /* how the output's first line ends */
        QTest::newRow("a check where the wait ended holds")
            << "  - tick: 1\n  - expect-text: {row: 1, col: 7, text: \"  \"}\n"
            << "PASS wait";
        QTest::newRow("a check fails at the runner's time")
            << "  - tick: 1\n  - expect-text: {row: 1, col: 7, text: \"20\"}\n"
            << "play.yaml:7: expect-text failed at t=0.900s";
        QTest::newRow("a wait that is never met fails at its timeout")
            << "  - wait-text: {row: 1, col: 7, text: \"21\", timeout: 700ms}\n"
            << "play.yaml:6: wait-text failed at t=1.300s after waiting 0.700s";
    }
    void playedWaitsEndWhereTheRunnersDo()
    {
        QFETCH(QString, after);
        QFETCH(QString, report);
        const QString path = File(QStringLiteral("play.yaml"));
        QFile play(path);
        const QByteArray text = "name: wait\nversion: 1\nsteps:\n  - press: [ok, plus, ok]\n"
                                "  - wait-lcd: {lcd: [\"Parameter2:\", \"       20\"], timeout: 2700ms}\n"
            + after.toUtf8();
        QVERIFY(play.open(QIODevice::WriteOnly) && play.write(text) == text.size());
        play.close();
        const Run headless = RunHeadless({path});
        const Run played = Finish(Start({"--play", path, "--speed", "20", "--exit"}, true));
        QVERIFY2(headless.out.section(QLatin1Char('\n'), 0, 0).endsWith(report), qPrintable(headless.out));
        QCOMPARE(played.status, headless.status);
        /* the same report, line for line, without the runner's closing count */
        QCOMPARE(played.out, headless.out.section(QLatin1Char('\n'), 0, -3) + QLatin1Char('\n'));
    }

    void playingAYearHoldsOnlyWhatIsDue()
    {
        RestoreDemoSettings();
        g_blinkPhase = 0;
        auto scenario = std::make_shared<Scenario>();
        ScenarioFault fault;
        QVERIFY(ParseScenario(
            "name: a year\nversion: 1\nsteps:\n  - delay: 8784h\n  - expect-lcd: [a, b]\n", *scenario, fault));
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        CMyBrellixDlg dlg;
        CWindowDevice device(dlg);
        CScenarioPlayer player(dlg, device, scenario, 1e6, false); /* 105 million ticks, 3,333 a millisecond */
        QTRY_VERIFY(device.Now() > uint64_t{60000} * 1000000);
        QTest::qWait(300);
        QVERIFY(!player.Finished());
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        /* laid out ahead, the year's ticks alone would take 1.7 GB */
        QVERIFY2(after.ru_maxrss - before.ru_maxrss < 16L * 1024,
            qPrintable(QStringLiteral("peak grew by %1 KB").arg(after.ru_maxrss - before.ru_maxrss)));
    }

    void commandLineBeforeAnyWindow_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString bad = File(QStringLiteral("bad.yaml"));
        QFile file(bad);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("name: x\nversion: 1\nsteps:\n  - press: enter\n") > 0);
        file.close();
        QTest::newRow("help") << QStringList{"--help"} << 0 << "--play <FILE>"
                              << "";
        QTest::newRow("version") << QStringList{"--version"} << 0 << "brellix " BRELLIX_VERSION "\n"
                                 << "";
        QTest::newRow("unknown option") << QStringList{"--colour"} << 2 << ""
                                        << "brellix: Unknown option 'colour'.\nTry 'brellix --help'.\n";
        QTest::newRow("refused scenario") << QStringList{"--play", bad} << 2 << "" << bad + ":4:";
        QTest::newRow("unwritable record file") << QStringList{"--record", File("no/such/folder/x.yaml")} << 2 << ""
                                                << "brellix: cannot write ";
        QTest::newRow("record onto a device") << QStringList{"--record", "/dev/null"} << 2 << ""
                                              << "brellix: cannot write /dev/null: a device, not a regular file\n";
        QTest::newRow("record onto a folder") << QStringList{"--record", m_dir.path()} << 2 << ""
                                              << ": a folder, not a regular file\n";
        QTest::newRow("speed without play") << QStringList{"--speed", "2"} << 2 << ""
                                            << "go with --play";
        QTest::newRow("look in help") << QStringList{"--help"} << 0 << "--look <LOOK>"
                                      << "";
        QTest::newRow("bad look") << QStringList{"--look", "fancy"} << 2 << ""
                                  << "brellix: --look takes classic|module, not 'fancy'\nTry 'brellix --help'.\n";
        QTest::newRow("bad rom") << QStringList{"--rom=a01"} << 2 << ""
                                 << "brellix: --rom takes a00|a02, not 'a01'\n";
        QTest::newRow("bad colors") << QStringList{"--look", "module", "--colors", "red"} << 2 << ""
                                    << "brellix: --colors takes yellow-green|blue, not 'red'\n";
        QTest::newRow("speed zero") << QStringList{"--play", bad, "--speed", "0"} << 2 << ""
                                    << "--speed needs";
    }
    void commandLineBeforeAnyWindow()
    {
        QFETCH(QStringList, args);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        const Run run = Finish(Start(args, false));
        QCOMPARE(run.status, status);
        QVERIFY2(out.isEmpty() ? run.out.isEmpty() : run.out.contains(out), qPrintable(run.out));
        QVERIFY2(err.isEmpty() ? run.err.isEmpty() : run.err.contains(err), qPrintable(run.err));
    }

    void recordingIsWrittenWholeOrNotAtAll_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<bool>("written");
        QTest::newRow("SIGTERM") << int(SIGTERM) << true;
        QTest::newRow("SIGINT") << int(SIGINT) << true;
        QTest::newRow("SIGKILL") << int(SIGKILL) << false;
    }
    void recordingIsWrittenWholeOrNotAtAll()
    {
        QFETCH(int, signal);
        QFETCH(bool, written);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("take.yaml"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old\n") == 4);
        old.close();
        const std::unique_ptr<QProcess> process = Start({QStringLiteral("--record"), path}, true);
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += process->readAllStandardError()).contains("recording to"), 10000);
        QTest::qWait(350); /* a tick or so */
        ::kill(static_cast<pid_t>(process->processId()), signal);
        const Run run = Finish(process);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("take.yaml")});
        QVERIFY(old.open(QIODevice::ReadOnly));
        const QByteArray text = old.readAll();
        if (!written) {
            QCOMPARE(text, QByteArray("old\n"));
            return;
        }
        QCOMPARE(run.status, 0);
        QVERIFY2(text.startsWith("# Recorded in the brellix window"), text.constData());
        Scenario scenario;
        ScenarioFault fault;
        QVERIFY2(ParseScenario(text.toStdString(), scenario, fault), fault.message.c_str());
        QCOMPARE(scenario.steps.back().kind, StepKind::ExpectLcd);
    }

    void recordingThatCannotBeWrittenAtTheEndGoesToStdout()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("gone")));
        const QString path = dir.filePath(QStringLiteral("gone/take.yaml"));
        const std::unique_ptr<QProcess> process = Start({QStringLiteral("--record"), path}, true);
        QByteArray err;
        QTRY_VERIFY_WITH_TIMEOUT((err += process->readAllStandardError()).contains("recording to"), 10000);
        QVERIFY(QDir(dir.filePath(QStringLiteral("gone"))).removeRecursively());
        ::kill(static_cast<pid_t>(process->processId()), SIGTERM);
        const Run run = Finish(process);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(QStringLiteral("brellix: cannot write ") + path), qPrintable(run.err));
        QVERIFY2(run.out.startsWith(QStringLiteral("# Recorded in the brellix window")), qPrintable(run.out));
    }

    void recordingGoesWhereverAskedAndReplays_data()
    {
        QTest::addColumn<QString>("name"); /* as printf(1) writes it */
        QTest::newRow("newline") << "new\\nline.yaml";
        QTest::newRow("DEL") << "del\\177.yaml";
        QTest::newRow("NEL") << "nel\\302\\205.yaml";
        QTest::newRow("U+FFFE") << "fffe\\357\\277\\276.yaml";
        QTest::newRow("the byte 0xFF") << "ff\\377.yaml";
        QTest::newRow("U+2028 and a quote") << "ls\\342\\200\\250\\042q.yaml";
    }
    void recordingGoesWhereverAskedAndReplays()
    {
        QFETCH(QString, name);
        QTemporaryDir dir;
        const Run run
            = Shell(QStringLiteral("f=\"$DIR/$(printf '%1')\"; ").arg(name) + RecordBriefly(QStringLiteral("\"$BIN\""))
                    + QStringLiteral("find \"$DIR\" -mindepth 1 -printf x | wc -c; test -f \"$f\" && \"$RUN\" \"$f\""),
                dir.path());
        QVERIFY2(run.out.startsWith(QStringLiteral("status 0\n2\nPASS ")), qPrintable(run.out + run.err));
    }

    void recordingLostOnStdoutTooIsSaid()
    {
        QTemporaryDir dir;
        const Run run = Shell(QStringLiteral("mkdir \"$DIR/gone\"; f=\"$DIR/gone/take.yaml\"; ")
                + QStringLiteral("\"$BIN\" --record \"$f\" 2>\"$DIR/err\" >/dev/full & p=$!; n=0; "
                                 "until grep -q \"recording to\" \"$DIR/err\" || [ $n -gt 100 ]; do "
                                 "sleep 0.1; n=$((n+1)); done; rmdir \"$DIR/gone\"; kill -TERM $p; wait $p; "
                                 "echo \"status $?\"; cat \"$DIR/err\""),
            dir.path());
        QVERIFY2(run.out.startsWith(QStringLiteral("status 2\n")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("; the recording follows on stdout\n"
                                                 "brellix: cannot write the recording on stdout either: No space left "
                                                 "on device; the session is lost\n")),
            qPrintable(run.out));
    }

    void theWindowNamesItselfAsStarted()
    {
        QTemporaryDir dir;
        const Run run = Shell(
            QStringLiteral("ln -s \"$BIN\" \"$DIR/fan\"; f=\"$DIR/take.yaml\"; "
                           "\"$DIR/fan\" --colour; \"$DIR/fan\" --help | grep -m1 -A1 Record | tail -n 1; ")
                + RecordBriefly(QStringLiteral("\"$DIR/fan\"")) + QStringLiteral("head -n 2 \"$f\"; cat \"$DIR/err\""),
            dir.path());
        QCOMPARE(run.err, QStringLiteral("fan: Unknown option 'colour'.\nTry 'fan --help'.\n"));
        QVERIFY2(run.out.contains(QStringLiteral("fan-run")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("# Recorded in the fan window from power-on")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("# Replay it with: fan-run take.yaml\n")), qPrintable(run.out));
        QVERIFY2(run.out.contains(QStringLiteral("fan: recording to ")), qPrintable(run.out));
    }

    void playPrintsTheRunnersVerdict_data()
    {
        QTest::addColumn<QString>("expected"); /* what row 1 shows at both checks */
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("passing") << "20" << 0 << QStringList{"PASS Parameter2 drops its edit at the upper bound"};
        QTest::newRow("failing") << "21" << 1
                                 << QStringList{"play.yaml:8: expect-lcd failed at t=0.600s",
                                        "play.yaml:21: expect-lcd failed at t=1.800s",
                                        "FAIL Parameter2 drops its edit at the upper bound"};
    }
    void playPrintsTheRunnersVerdict()
    {
        QFETCH(QString, expected);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        QFile source(QStringLiteral(BRELLIX_SCENARIOS "/parameter2.yaml"));
        QVERIFY(source.open(QIODevice::ReadOnly));
        QByteArray text = source.readAll();
        text.replace("\"       20\"", "\"       " + expected.toLatin1() + '"');
        const QString path = File(QStringLiteral("play.yaml"));
        QFile play(path);
        QVERIFY(play.open(QIODevice::WriteOnly) && play.write(text) == text.size());
        play.close();
        const Run run = Finish(Start({"--play", path, "--speed", "20", "--exit"}, true));
        QCOMPARE(run.status, status);
        for (const QString& line : lines)
            QVERIFY2(run.out.contains(line), qPrintable(run.out));
    }
};

int main(int argc, char* argv[])
{
    CMyBrellixApp app(argc, argv);
    WorkbenchTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "workbench_test.moc"
