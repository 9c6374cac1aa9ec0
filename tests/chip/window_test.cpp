// The window on a chip firmware (brellix --avr), on Qt's offscreen platform:
// its glass shows the same pixels as the runner's screenshots of the same
// state and as LcdLookRender draws the module the firmware set up, before
// and after a + press; a recorded session replays in the runner; a chip
// that crashes is said; bad command lines end with status 2 before any
// window.
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

#include <memory>

#include "chip/chip_session.h"
#include "chip/chip_wiring_file.h"
#include "chip_clock.h"
#include "module/lcd_look.h"
#include "module/lcd_rom.h"
#include "my_brellix_dlg.h"
#include "scenario_recorder.h"
#include "workbench.h"

namespace {

constexpr uint8_t ARROW[8] = {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04, 0x00}; /* counter.c's glyph 0 */

/* The glass the counter firmware sets up, on a model driven here byte by
   byte: two lines, display on, glyph 0 an arrow, then the two rows. */
QImage ExpectedGlass(const char* row0, const char* row1)
{
    LcdController lcd{};
    uint64_t now = 0;
    lcd.PowerOn(g_lcdRomA00, now);
    now = LCD_POWER_ON_BUSY_NS;
    const auto step = [&now] { return now += 2000000; }; /* past any busy time */
    for (const uint8_t code : {uint8_t{0x38}, uint8_t{0x0C}, uint8_t{0x06}, uint8_t{0x40}})
        lcd.WriteInstruction(code, step());
    for (const uint8_t row : ARROW)
        lcd.WriteData(row, step());
    lcd.WriteInstruction(0x80, step());
    for (const char* c = row0; *c != '\0'; ++c)
        lcd.WriteData(static_cast<uint8_t>(*c), step());
    lcd.WriteInstruction(0xC0, step());
    for (const char* c = row1; *c != '\0'; ++c)
        lcd.WriteData(static_cast<uint8_t>(*c), step());
    QImage image(LCD_LOOK_WIDTH, LCD_LOOK_HEIGHT, QImage::Format_ARGB32);
    LcdLookRender(lcd, step(), LCD_SCHEME_YELLOW_GREEN, reinterpret_cast<uint32_t*>(image.bits()),
        static_cast<uint32_t>(image.bytesPerLine() / 4));
    return image;
}

/* The 32 cells of two rows, each padded with spaces. */
QByteArray Rows(const char* row0, const char* row1)
{
    return QByteArray(row0).leftJustified(LCD_COLS, ' ') + QByteArray(row1).leftJustified(LCD_COLS, ' ');
}

QByteArray Text(const CMyBrellixDlg& dlg)
{
    return {reinterpret_cast<const char*>(dlg.Panel().m_lcdText), LCD_CELLS};
}

/* The window's options on elf, its session started as PrepareWorkbench does. */
WorkbenchOptions ChipWindow(const char* elf)
{
    WorkbenchOptions options;
    options.look = PanelLookChoice{LCD_LOOK_MODULE, LCD_ROM_A00, LCD_SCHEME_YELLOW_GREEN};
    options.chipOptions.host = CHIP_HOST;
    options.chipOptions.elf = elf;
    options.chip = std::make_shared<ChipSession>();
    if (!options.chip->Start(options.chipOptions))
        qFatal("%s", options.chip->Failure().c_str());
    return options;
}

struct Run {
    int status = -1;
    QString out;
};

Run Program(const QString& program, const QStringList& args, bool merged = true)
{
    QProcess process;
    process.setProcessChannelMode(merged ? QProcess::MergedChannels : QProcess::SeparateChannels);
    process.start(program, args);
    Run run;
    if (process.waitForFinished(20000) && process.exitStatus() == QProcess::NormalExit)
        run.status = process.exitCode();
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    return run;
}

} // namespace

class ChipWindowTest : public QObject {
    Q_OBJECT

private slots:
    /* The window and the runner's screenshots, before and after +; the
       glyph reaches the glass through the host's CGRAM. */
    void glassIsTheScreenshotBeforeAndAfterPlus()
    {
        QTemporaryDir dir;
        QFile scenario(dir.filePath(QStringLiteral("shots.yaml")));
        QVERIFY(scenario.open(QIODevice::WriteOnly));
        scenario.write("name: shots\nversion: 1\nsteps:\n"
                       "  - wait-text: {row: 1, col: 0, text: \"key: none\", timeout: 1s}\n"
                       "  - take-screenshot: {save-to: before.png}\n"
                       "  - press: plus\n"
                       "  - take-screenshot: {save-to: after.png}\n");
        scenario.close();
        const Run run = Program(
            QStringLiteral(BRELLIX_RUN), {QStringLiteral("--avr"), QStringLiteral(COUNTER_ELF), scenario.fileName()});
        QVERIFY2(run.status == 0, qPrintable(run.out));

        const WorkbenchOptions options = ChipWindow(COUNTER_ELF);
        CMyBrellixDlg dlg(nullptr, options.look, true);
        CWorkbench workbench(dlg, options);
        dlg.show();
        QVERIFY(dlg.Glass() != nullptr);
        QTRY_COMPARE_WITH_TIMEOUT(Text(dlg),
            Rows("Count:\x08"
                 "0",
                "key: none"),
            2000);
        QCOMPARE(dlg.Glass()->Image(),
            QImage(dir.filePath(QStringLiteral("before.png"))).convertToFormat(QImage::Format_ARGB32));
        QCOMPARE(dlg.Glass()->Image(),
            ExpectedGlass("Count:\x08"
                          "0",
                "key: none"));

        QTest::keyClick(&dlg, Qt::Key_Plus); /* a quick click: still held 100 ms of chip time */
        QTRY_COMPARE_WITH_TIMEOUT(Text(dlg),
            Rows("Count:\x08"
                 "1",
                "key: plus"),
            2000);
        const QImage after = QImage(dir.filePath(QStringLiteral("after.png"))).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(dlg.Glass()->Image(), after);
        QCOMPARE(dlg.Glass()->Image(),
            ExpectedGlass("Count:\x08"
                          "1",
                "key: plus"));
        dlg.close();
        QCOMPARE(workbench.Finish(), 0);
    }

    /* A 20x4 module in the window: the glass grows to its size and shows
       the pixels the runner's screenshot of the same state has. */
    void glassOfAnySizeIsTheScreenshot()
    {
        QTemporaryDir dir;
        QFile scenario(dir.filePath(QStringLiteral("shot.yaml")));
        QVERIFY(scenario.open(QIODevice::WriteOnly));
        scenario.write("name: shot\nversion: 1\nsteps:\n  - delay: 200ms\n  - take-screenshot: {save-to: glass.png}\n");
        scenario.close();
        const Run run = Program(QStringLiteral(BRELLIX_RUN),
            {QStringLiteral("--avr"), QStringLiteral(ROWS_20X4_ELF), QStringLiteral("--wiring"),
                QStringLiteral(ROWS_WIRING), QStringLiteral("--size"), QStringLiteral("20x4"), scenario.fileName()});
        QVERIFY2(run.status == 0, qPrintable(run.out));
        const QImage screenshot
            = QImage(dir.filePath(QStringLiteral("glass.png"))).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(screenshot.size(), QSize(491, 155));

        WorkbenchOptions options;
        options.look = PanelLookChoice{LCD_LOOK_MODULE, LCD_ROM_A00, LCD_SCHEME_YELLOW_GREEN};
        QVERIFY(ParseLcdGeometry("20x4", &options.look.display));
        options.chipOptions.host = CHIP_HOST;
        options.chipOptions.elf = ROWS_20X4_ELF;
        options.chipOptions.display = options.look.display;
        std::string error;
        ChipWiring fromWiring;
        QVERIFY2(ResolveChipWiring(ROWS_WIRING, options.chipOptions.wiring, fromWiring, error), error.c_str());
        options.chip = std::make_shared<ChipSession>();
        QVERIFY2(options.chip->Start(options.chipOptions), options.chip->Failure().c_str());
        CMyBrellixDlg dlg(nullptr, options.look, true);
        CWorkbench workbench(dlg, options);
        dlg.show();
        QTRY_VERIFY_WITH_TIMEOUT(dlg.Glass()->Image().convertToFormat(QImage::Format_ARGB32) == screenshot, 3000);
        QCOMPARE(dlg.Glass()->size(), QSize(491, 155));
        QVERIFY(dlg.PanelStep().startsWith(
            QStringLiteral("- expect-lcd: [\"A1234567890123456789\", \"B1234567890123456789\", \"C")));
        dlg.close();
        QCOMPARE(workbench.Finish(), 0);
    }

    /* A click, a button held past the firmware's repeat delay: press and
       hold steps on chip time that the runner replays to the same panel. */
    void recordingReplaysInTheRunner()
    {
        QTemporaryDir dir;
        const WorkbenchOptions options = ChipWindow(COUNTER_ELF);
        CMyBrellixDlg dlg(nullptr, options.look, true);
        CChipClock bench(dlg, options.chip, options.look, options.board);
        const std::string path = dir.filePath(QStringLiteral("take.yaml")).toStdString();
        CScenarioRecorder recorder(dlg, path);
        recorder.FollowChip(bench, options.chipOptions);
        dlg.show();
        QTRY_VERIFY_WITH_TIMEOUT(Text(dlg).startsWith("Count:\x08"
                                                      "0"),
            2000);
        auto* plus = dlg.findChild<QPushButton*>(QStringLiteral("keyPlus"));
        QSignalSpy held(&bench, &CChipClock::keyHeld);
        QTest::mouseClick(plus, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(held.count(), 1, 2000); /* let go after 100 ms of the chip's time */
        QVERIFY(Text(dlg).startsWith("Count:\x08"
                                     "1"));
        QTest::mousePress(plus, Qt::LeftButton); /* held: the count repeats after 500 ms */
        QTRY_VERIFY_WITH_TIMEOUT(Text(dlg).startsWith("Count:\x08"
                                                      "3"),
            2000);
        QTest::mouseRelease(plus, Qt::LeftButton);
        QTest::qWait(300);
        std::string error;
        QVERIFY2(recorder.Save(error), error.c_str());
        const QString text = recorder.Text();
        QVERIFY2(text.contains(QStringLiteral("  - press: plus\n")), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("  - hold: \\{key: plus, for: [0-9]+ms\\}\n"))),
            qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("# Replay it with: brellix-run --avr ")), qPrintable(text));
        const Run run = Program(QStringLiteral(BRELLIX_RUN),
            {QStringLiteral("--avr"), QStringLiteral(COUNTER_ELF), QString::fromStdString(path)});
        QVERIFY2(run.status == 0, qPrintable(text + run.out));
    }

    /* A session that ends in a crash records the crash: the replay runs past
       it and stops the same way, with the same time, instead of passing. */
    void recordingOfACrashReplaysTheCrash()
    {
        QTemporaryDir dir;
        const WorkbenchOptions options = ChipWindow(CRASH_ELF);
        CMyBrellixDlg dlg(nullptr, options.look, true);
        CChipClock clock(dlg, options.chip, options.look, options.board);
        const std::string path = dir.filePath(QStringLiteral("take.yaml")).toStdString();
        CScenarioRecorder recorder(dlg, path);
        recorder.FollowChip(clock, options.chipOptions);
        dlg.show();
        QTRY_VERIFY_WITH_TIMEOUT(Text(dlg).startsWith("Count:\x08"
                                                      "0"),
            2000);
        QTest::keyClick(&dlg, Qt::Key_C);
        QTRY_VERIFY_WITH_TIMEOUT(clock.Stopped(), 2000);
        std::string error;
        QVERIFY2(recorder.Save(error), error.c_str());
        const QString text = recorder.Text();
        QVERIFY2(text.contains(QStringLiteral("  - press: cancel\n")), qPrintable(text));
        QVERIFY2(
            text.contains(QStringLiteral("# the chip stopped here: the firmware crashed at t=")), qPrintable(text));
        const Run run = Program(QStringLiteral(BRELLIX_RUN),
            {QStringLiteral("--avr"), QStringLiteral(CRASH_ELF), QString::fromStdString(path)});
        QVERIFY2(run.status == 2 && run.out.contains(QStringLiteral(": press: the firmware crashed at t=")),
            qPrintable(text + run.out));
    }

    /* A chip's scenario played in the window: the runner's verdict, its
       failure lines and its exit status, the keys held on chip time. */
    /* The verdict, and the pins' dump to the byte: the chip's time is the
       same, paced or not. */
    void playingAChipScenarioGivesTheRunnersVerdict()
    {
        QTemporaryDir dir;
        const QString headlessPins = dir.filePath(QStringLiteral("headless.vcd"));
        const QString playedPins = dir.filePath(QStringLiteral("played.vcd"));
        for (const char* name : {"counter.yaml", "wrong.yaml"}) {
            const QString scenario = QStringLiteral(CHIP_SCENARIOS "/") + QLatin1String(name);
            const Run headless = Program(QStringLiteral(BRELLIX_RUN),
                {QStringLiteral("--avr"), QStringLiteral(COUNTER_ELF), QStringLiteral("--vcd"), headlessPins,
                    scenario});
            const Run played = Program(QStringLiteral(BRELLIX_BIN),
                {QStringLiteral("--avr"), QStringLiteral(COUNTER_ELF), QStringLiteral("--play"), scenario,
                    QStringLiteral("--exit"), QStringLiteral("--speed"), QStringLiteral("4"), QStringLiteral("--vcd"),
                    playedPins},
                false);
            QCOMPARE(played.status, headless.status);
            /* all the runner says but its count */
            QCOMPARE(played.out, headless.out.section(QLatin1Char('\n'), 0, -3) + QLatin1Char('\n'));
            QFile a(headlessPins);
            QFile b(playedPins);
            QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
            const QByteArray dump = a.readAll();
            QVERIFY(dump.startsWith("$version brellix-simavr $end\n$timescale 1ns $end\n"));
            QCOMPARE(b.readAll(), dump);
        }
    }

    /* A firmware that crashes on cancel: said with the chip's time, the
       window left as the chip left it, exit status 1. */
    void crashIsSaid()
    {
        const WorkbenchOptions options = ChipWindow(CRASH_ELF);
        CMyBrellixDlg dlg(nullptr, options.look, true);
        CWorkbench workbench(dlg, options);
        dlg.show();
        QTRY_VERIFY_WITH_TIMEOUT(Text(dlg).startsWith("Count:\x08"
                                                      "0"),
            2000);
        QTest::keyClick(&dlg, Qt::Key_C);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.findChild<QMessageBox*>() != nullptr, 2000);
        QVERIFY2(dlg.findChild<QMessageBox*>()->text().startsWith(QStringLiteral("the firmware crashed at t=0.")),
            qPrintable(dlg.findChild<QMessageBox*>()->text()));
        dlg.close();
        QCOMPARE(workbench.Finish(), 1);
    }

    /* Refused before any window, exit status 2, one line naming the file. */
    void badCommandLinesEndBeforeTheWindow()
    {
        QTemporaryDir dir;
        const QString lonely = dir.filePath(QStringLiteral("brellix")); /* no chip host beside it */
        const QString badWiring = dir.filePath(QStringLiteral("board.yaml"));
        QFile wiring(badWiring);
        QVERIFY(wiring.open(QIODevice::WriteOnly));
        wiring.write("bus: i2c\naddress: 0x80\nbits: [rs, rw, e, backlight, d4, d5, d6, d7]\n");
        wiring.close();
        QVERIFY(QFile::copy(QStringLiteral(BRELLIX_BIN), lonely));
        QFile::setPermissions(lonely, QFile::ReadOwner | QFile::ExeOwner);
        const QString firmware = dir.filePath(QStringLiteral("firmware.elf")); /* a copy, should it be written over */
        QVERIFY(QFile::copy(QStringLiteral(COUNTER_ELF), firmware));
        const QString fifo = dir.filePath(QStringLiteral("fifo.elf"));
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        const struct {
            QString program;
            QStringList args;
            QString says;
        } cases[] = {
            {QStringLiteral(BRELLIX_BIN), {QStringLiteral("--avr"), QStringLiteral(BRELLIX_RUN)},
                QStringLiteral("an ELF file, but not for AVR")},
            {QStringLiteral(BRELLIX_BIN), {QStringLiteral("--avr"), dir.filePath(QStringLiteral("none.elf"))},
                QStringLiteral("none.elf: cannot read: No such file or directory")},
            {QStringLiteral(BRELLIX_BIN), {QStringLiteral("--wiring"), QStringLiteral("i2c-0x27")},
                QStringLiteral("--wiring goes with --avr FILE.elf")},
            {QStringLiteral(BRELLIX_BIN),
                {QStringLiteral("--avr"), QStringLiteral(COUNTER_ELF), QStringLiteral("--mhz"), QStringLiteral("40")},
                QStringLiteral("--mhz takes the chip's clock in MHz, 1 to 32, not '40'")},
            {QStringLiteral(BRELLIX_BIN),
                {QStringLiteral("--avr"), QStringLiteral(COUNTER_ELF), QStringLiteral("--mcu"),
                    QStringLiteral("atmega2560")},
                QStringLiteral("counter.elf: built for avr5; the ATmega2560 is avr6")},
            {QStringLiteral(BRELLIX_BIN),
                {QStringLiteral("--avr"), QStringLiteral(COUNTER_ELF), QStringLiteral("--wiring"), badWiring},
                badWiring + QStringLiteral(":2:10: ")},
            {lonely, {QStringLiteral("--avr"), QStringLiteral(COUNTER_ELF)},
                QStringLiteral("/brellix-simavr exists: install brellix-chip (it is built where libsimavr-dev is "
                               "installed)")},
            {QStringLiteral(BRELLIX_BIN), {QStringLiteral("--avr"), fifo},
                QStringLiteral("fifo.elf: cannot read: a FIFO, not a regular file")},
            {QStringLiteral(BRELLIX_BIN), {QStringLiteral("--avr"), firmware, QStringLiteral("--record"), firmware},
                QStringLiteral("firmware.elf: it is a file this run reads")},
            {QStringLiteral(BRELLIX_BIN), {QStringLiteral("--avr"), firmware, QStringLiteral("--vcd"), fifo},
                QStringLiteral("cannot write ") + fifo + QStringLiteral(": a FIFO, not a regular file")},
            {QStringLiteral(BRELLIX_BIN), {QStringLiteral("--vcd"), dir.filePath(QStringLiteral("pins.vcd"))},
                QStringLiteral("--vcd goes with --avr FILE.elf")},
            {QStringLiteral(BRELLIX_BIN),
                {QStringLiteral("--avr"), QStringLiteral(COUNTER_ELF), QStringLiteral("--gdb"), QStringLiteral("0")},
                QStringLiteral("--gdb takes the TCP port avr-gdb attaches on, 1-65535, not '0'")},
        };
        for (const auto& c : cases) {
            const Run run = Program(c.program, c.args);
            QVERIFY2(run.status == 2 && run.out.contains(c.says), qPrintable(c.args.join(' ') + ": " + run.out));
        }
    }
};

QTEST_MAIN(ChipWindowTest)
#include "window_test.moc"
