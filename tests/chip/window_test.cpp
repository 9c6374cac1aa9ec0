// The window on a chip firmware (brellix --avr), on Qt's offscreen platform:
// its glass shows the same pixels as the runner's screenshots of the same
// state and as LcdLookRender draws the module the firmware set up, before
// and after a + press; a recorded session replays in the runner; a chip
// that crashes is said; bad command lines end with status 2 before any
// window.
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include <sys/stat.h>

#include <memory>

#include "chip/chip_scenario_board.h"
#include "chip/chip_session.h"
#include "chip/chip_wiring_file.h"
#include "chip_clock.h"
#include "encoder_knob.h"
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

/* The window's options on elf and wiring (a name or a file; empty: the
   default), its session started as PrepareWorkbench does. */
WorkbenchOptions ChipWindow(const char* elf, const std::string& wiring = {})
{
    WorkbenchOptions options;
    options.look = PanelLookChoice{LCD_LOOK_MODULE, LCD_ROM_A00, LCD_SCHEME_YELLOW_GREEN};
    options.chipOptions.host = CHIP_HOST;
    options.chipOptions.elf = elf;
    options.chipOptions.wiring = wiring; /* as given, for a recording to name */
    ChipOptions host = options.chipOptions;
    std::string error;
    if (!ResolveChipWiring(wiring, host.wiring, options.wiring, error))
        qFatal("%s", error.c_str());
    options.board = ChipScenarioBoard(options.wiring, options.wiring.display);
    options.chip = std::make_shared<ChipSession>();
    if (!options.chip->Start(host))
        qFatal("%s", options.chip->Failure().c_str());
    return options;
}

struct Run {
    int status = -1;
    QString out;
};

/* The cell text of row 0 from col, n cells. */
QByteArray Cells(const CMyBrellixDlg& dlg, int row, int col, int n)
{
    return Text(dlg).mid(row * LCD_COLS + col, n);
}

/* A wheel turned by notches (one notch: 120) over widget, as Qt hands a
   mouse's wheel to it. */
void Wheel(QWidget* widget, int notches)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent wheel(
        at, widget->mapToGlobal(at), {}, {0, notches * 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

QString SerialShown(const CMyBrellixDlg& dlg)
{
    return dlg.findChild<QPlainTextEdit*>(QStringLiteral("serial-view"))->toPlainText();
}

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
        QVERIFY2(ResolveChipWiring(ROWS_WIRING, options.chipOptions.wiring, options.wiring, error), error.c_str());
        options.board = ChipScenarioBoard(options.wiring, options.look.display);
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
        CChipClock bench(dlg, options.chip, options.look, options.wiring, options.board);
        const std::string path = dir.filePath(QStringLiteral("take.yaml")).toStdString();
        CScenarioRecorder recorder(dlg, path);
        recorder.FollowChip(bench, options.chipOptions);
        dlg.show();
        QTRY_VERIFY_WITH_TIMEOUT(Text(dlg).startsWith("Count:\x08"
                                                      "0"),
            2000);
        auto* plus = dlg.findChild<QPushButton*>(QStringLiteral("key-up")); /* the shield's Up is plus */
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

    /* The board's parts on the window: the knob's wheel and arrows step the
       firmware's count and its push clears it, D13 lights while the count
       is above 0, the serial pane shows what the firmware sends and sends
       a line, the slider sets ADC1's voltage. Nothing overlaps, and the
       engine's five keys are gone. */
    void boardPartsReachTheChip()
    {
        const WorkbenchOptions options = ChipWindow(BOARD_IO_ELF, BOARD_IO_WIRING);
        CMyBrellixDlg dlg(nullptr, options.look, true);
        CWorkbench workbench(dlg, options);
        dlg.show();
        QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("keyPlus")) == nullptr);
        QVERIFY(dlg.findChild<QPushButton*>(QStringLiteral("key-ok")) != nullptr);
        QVERIFY(dlg.findChild<QWidget*>(QStringLiteral("key-knob")) == nullptr); /* the knob's push */
        auto* knob = dlg.findChild<CEncoderKnob*>(QStringLiteral("encoder-knob"));
        auto* led = dlg.findChild<QWidget*>(QStringLiteral("led-d13"));
        auto* line = dlg.findChild<QLineEdit*>(QStringLiteral("serial-line"));
        auto* send = dlg.findChild<QPushButton*>(QStringLiteral("serial-send"));
        auto* temp = dlg.findChild<QSlider*>(QStringLiteral("analog-temp"));
        QVERIFY(knob && led && line && send && temp);

        const QList<QWidget*> parts = {dlg.Glass(), dlg.findChild<QWidget*>(QStringLiteral("key-ok")), knob, led, temp,
            dlg.findChild<QWidget*>(QStringLiteral("serial-view")), line, send};
        for (QWidget* part : parts) {
            const QRect place(part->mapTo(&dlg, QPoint()), part->size());
            QVERIFY2(dlg.rect().contains(place), qPrintable(part->objectName()));
            for (QWidget* other : parts) {
                const QRect otherPlace(other->mapTo(&dlg, QPoint()), other->size());
                QVERIFY2(other == part || !place.intersects(otherPlace),
                    qPrintable(part->objectName() + QStringLiteral(" overlaps ") + other->objectName()));
            }
        }

        QTRY_VERIFY_WITH_TIMEOUT(SerialShown(dlg).startsWith(QStringLiteral("ready\n")), 2000);
        QCOMPARE(led->property("lit").toBool(), false);
        Wheel(knob, 3);
        QTRY_COMPARE_WITH_TIMEOUT(Cells(dlg, 0, 7, 2), QByteArray("3 "), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(led->property("lit").toBool(), 1000);
        knob->setFocus();
        QTest::keyClick(knob, Qt::Key_Left);
        QTest::keyClick(knob, Qt::Key_Down);
        QTest::keyClick(knob, Qt::Key_Up);
        QTRY_COMPARE_WITH_TIMEOUT(Cells(dlg, 0, 7, 2), QByteArray("2 "), 2000);
        QTest::mouseClick(knob, Qt::LeftButton); /* its push, held 100 ms of chip time */
        QTRY_COMPARE_WITH_TIMEOUT(Cells(dlg, 0, 7, 2), QByteArray("0 "), 2000);
        QTRY_VERIFY_WITH_TIMEOUT(!led->property("lit").toBool(), 1000);

        QTest::keyClicks(line, QStringLiteral("hi"));
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SerialShown(dlg).contains(QStringLiteral("hi\ngot hi\n")), 2000);
        QCOMPARE(Cells(dlg, 1, 0, 5), QByteArray("rx:hi"));
        QVERIFY(line->text().isEmpty());
        QTest::keyClicks(line, QStringLiteral("yo"));
        QTest::keyClick(line, Qt::Key_Return); /* Enter sends too */
        QTRY_VERIFY_WITH_TIMEOUT(SerialShown(dlg).contains(QStringLiteral("got yo\n")), 2000);

        QCOMPARE(temp->maximum() * 10, 5000);
        QCOMPARE(temp->value() * 10, 1000); /* the wiring's 1 V */
        QTRY_COMPARE_WITH_TIMEOUT(Cells(dlg, 1, 11, 5), QByteArray("A:204"), 2000);
        temp->setValue(250);
        QTRY_COMPARE_WITH_TIMEOUT(Cells(dlg, 1, 11, 5), QByteArray("A:511"), 2000);
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("analog-temp-volts"))->text(), QStringLiteral("temp 2.50 V"));
        dlg.close();
        QCOMPARE(workbench.Finish(), 0);
    }

    /* The keypad shield's keys in its places (Select, Left, Up over Down,
       Right), each pressing its key; another wiring's keys in a row by
       their labels or names, and a keypad's grid. */
    void keysAndKeypadsAsTheWiringHasThem()
    {
        const WorkbenchOptions shield = ChipWindow(COUNTER_ELF);
        CMyBrellixDlg dlg(nullptr, shield.look, true);
        CWorkbench workbench(dlg, shield);
        dlg.show();
        QRect at[5];
        const char* const names[] = {"select", "left", "up", "down", "right"};
        for (int k = 0; k < 5; ++k) {
            auto* key = dlg.findChild<QPushButton*>(QStringLiteral("key-") + QLatin1String(names[k]));
            QVERIFY2(key != nullptr, names[k]);
            QCOMPARE(key->text().toLower(), QLatin1String(names[k]));
            at[k] = QRect(key->mapTo(&dlg, QPoint()), key->size());
            QVERIFY(at[k].top() > dlg.Glass()->geometry().bottom());
        }
        QVERIFY(at[0].right() < at[1].left() && at[1].right() < at[2].left() && at[2].right() < at[4].left());
        QVERIFY(at[2].left() == at[3].left() && at[2].bottom() < at[3].top());
        QTRY_VERIFY_WITH_TIMEOUT(Text(dlg).startsWith("Count:\x08"
                                                      "0"),
            2000);
        const struct {
            const char* key;
            const char* shows;
        } presses[] = {{"select", "key: ok    "}, {"left", "key: cancel"}, {"down", "key: minus "}};
        for (const auto& press : presses) {
            QTest::mouseClick(
                dlg.findChild<QPushButton*>(QStringLiteral("key-") + QLatin1String(press.key)), Qt::LeftButton);
            QTRY_COMPARE_WITH_TIMEOUT(Cells(dlg, 1, 0, 11), QByteArray(press.shows), 2000);
        }
        dlg.close();
        QCOMPARE(workbench.Finish(), 0);

        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("pad.yaml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("bus: parallel-4\npins: {rs: 8, e: 9, d4: 4, d5: 5, d6: 6, d7: 7}\n"
                   "keys:\n  start: 2\n  up: 3\n"
                   "keypads:\n  pad: {rows: [A0, A1], cols: [A2, A3], keys: [\"12\", \"3#\"]}\n");
        file.close();
        const WorkbenchOptions other = ChipWindow(COUNTER_ELF, file.fileName().toStdString());
        CMyBrellixDlg padDlg(nullptr, other.look, true);
        CWorkbench padBench(padDlg, other);
        QVERIFY(padDlg.findChild<QPushButton*>(QStringLiteral("key-select")) == nullptr);
        auto* start = padDlg.findChild<QPushButton*>(QStringLiteral("key-start"));
        auto* up = padDlg.findChild<QPushButton*>(QStringLiteral("key-up")); /* plus, as the file labels it */
        QVERIFY(start && up && up->text() == QStringLiteral("up"));
        QCOMPARE(start->mapTo(&padDlg, QPoint()).y(), up->mapTo(&padDlg, QPoint()).y());
        QVERIFY(start->mapTo(&padDlg, QPoint()).x() < up->mapTo(&padDlg, QPoint()).x());
        QPoint cell[4];
        int i = 0;
        for (const char* legend : {"1", "2", "3", "#"}) {
            auto* key = padDlg.findChild<QPushButton*>(QStringLiteral("keypad-pad-") + QLatin1String(legend));
            QVERIFY2(key != nullptr && key->text() == QLatin1String(legend), legend);
            cell[i++] = key->mapTo(&padDlg, QPoint());
        }
        QVERIFY(cell[0].y() == cell[1].y() && cell[0].x() < cell[1].x() && cell[2].y() > cell[0].y()
            && cell[2].x() == cell[0].x());
        padDlg.close();
        QCOMPARE(padBench.Finish(), 0);
    }

    /* Turns (quick ones of one way as one step), a slider let go, a line
       sent and a keypad's keys: recorded as turn, set-voltage, write-serial,
       type and press steps that the runner replays to the same panel. */
    void recordingOfTheBoardsPartsReplays()
    {
        QTemporaryDir dir;
        QFile board(QStringLiteral(BOARD_IO_WIRING));
        QFile wiring(dir.filePath(QStringLiteral("board.yaml"))); /* the board and a keypad on free pins */
        QVERIFY(board.open(QIODevice::ReadOnly) && wiring.open(QIODevice::WriteOnly));
        wiring.write(board.readAll() + "keypads:\n  pad: {rows: [12, A2], cols: [A3, A4], keys: [\"12\", \"3#\"]}\n");
        wiring.close();
        const WorkbenchOptions options = ChipWindow(BOARD_IO_ELF, wiring.fileName().toStdString());
        CMyBrellixDlg dlg(nullptr, options.look, true);
        CChipClock clock(dlg, options.chip, options.look, options.wiring, options.board);
        const std::string path = dir.filePath(QStringLiteral("take.yaml")).toStdString();
        CScenarioRecorder recorder(dlg, path);
        recorder.FollowChip(clock, options.chipOptions);
        dlg.show();
        QTRY_VERIFY_WITH_TIMEOUT(SerialShown(dlg).startsWith(QStringLiteral("ready")), 2000);
        auto* knob = dlg.findChild<CEncoderKnob*>(QStringLiteral("encoder-knob"));
        Wheel(knob, 1);
        Wheel(knob, 2);
        QTRY_COMPARE_WITH_TIMEOUT(Cells(dlg, 0, 7, 2), QByteArray("3 "), 2000);
        QTest::qWait(300);
        Wheel(knob, -1);
        QTRY_COMPARE_WITH_TIMEOUT(Cells(dlg, 0, 7, 2), QByteArray("2 "), 2000);
        dlg.findChild<QLineEdit*>(QStringLiteral("serial-line"))->setText(QStringLiteral("hi \"x\""));
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("serial-send")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(SerialShown(dlg).contains(QStringLiteral("got hi \"x")), 2000);
        auto* temp = dlg.findChild<QSlider*>(QStringLiteral("analog-temp"));
        temp->setSliderDown(true); /* dragged: only where it is let go is kept */
        temp->setValue(200);
        temp->setValue(123);
        temp->setSliderDown(false);
        QTRY_COMPARE_WITH_TIMEOUT(Cells(dlg, 1, 11, 5), QByteArray("A:251"), 2000);
        QSignalSpy held(&clock, &CChipClock::keyHeld);
        for (const char* key : {"1", "2"}) { /* one right after the other: one type */
            QTest::mouseClick(
                dlg.findChild<QPushButton*>(QStringLiteral("keypad-pad-") + QLatin1String(key)), Qt::LeftButton);
            QTest::qWait(30);
        }
        QTRY_COMPARE_WITH_TIMEOUT(held.count(), 2, 2000);
        QTest::qWait(300);
        QTest::mouseClick(dlg.findChild<QPushButton*>(QStringLiteral("keypad-pad-#")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(held.count(), 3, 2000);
        std::string error;
        QVERIFY2(recorder.Save(error), error.c_str());
        const QString text = recorder.Text();
        for (const char* step : {"  - turn: {encoder: knob, detents: 3}\n", "  - turn: {encoder: knob, detents: -1}\n",
                 "  - write-serial: \"hi \\\"x\\\"\\n\"\n", "  - set-voltage: {input: temp, volts: 1.23}\n",
                 "  - type: \"12\"\n", "  - press: \"#\"\n"})
            QVERIFY2(text.contains(QLatin1String(step)), qPrintable(text));
        QCOMPARE(text.count(QStringLiteral("set-voltage")), 1);
        const Run run = Program(QStringLiteral(BRELLIX_RUN),
            {QStringLiteral("--avr"), QStringLiteral(BOARD_IO_ELF), QStringLiteral("--wiring"), wiring.fileName(),
                QString::fromStdString(path)});
        QVERIFY2(run.status == 0, qPrintable(text + run.out));
        QVERIFY2(text.contains(QStringLiteral("# Replay it with: brellix-run --avr ") + QLatin1String(BOARD_IO_ELF)
                     + QStringLiteral(" --wiring ") + wiring.fileName() + QStringLiteral(" take.yaml\n")),
            qPrintable(text));
    }

    /* A session that ends in a crash records the crash: the replay runs past
       it and stops the same way, with the same time, instead of passing. */
    void recordingOfACrashReplaysTheCrash()
    {
        QTemporaryDir dir;
        const WorkbenchOptions options = ChipWindow(CRASH_ELF);
        CMyBrellixDlg dlg(nullptr, options.look, true);
        CChipClock clock(dlg, options.chip, options.look, options.wiring, options.board);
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

    /* The window as its command line makes it: the wiring file's parts
       reach the controls; D13's LED where the chip has a D13 and the
       serial pane where it has UART0, neither on an ATtiny84. */
    void commandLineWiringReachesTheControls()
    {
        struct {
            QByteArrayList args;
            bool knob;
            bool board; /* an LED on D13, a serial port */
        } cases[] = {
            {{"--avr", BOARD_IO_ELF, "--wiring", BOARD_IO_WIRING}, true, true},
            {{"--avr", TINY84_ELF, "--wiring", TINY84_WIRING}, false, false},
        };
        qputenv("BRELLIX_SIMAVR", CHIP_HOST);
        for (const auto& c : cases) {
            QByteArrayList args = QByteArrayList{"brellix"} + c.args;
            std::vector<char*> argv;
            for (QByteArray& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            int argc = static_cast<int>(args.size());
            WorkbenchOptions options;
            options.look = PanelLookChoice{LCD_LOOK_MODULE, LCD_ROM_A00, LCD_SCHEME_YELLOW_GREEN};
            QVERIFY(!PrepareWorkbench(argc, argv.data(), options).has_value());
            CMyBrellixDlg dlg(nullptr, options.look, true);
            CWorkbench workbench(dlg, options);
            dlg.show();
            QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("encoder-knob")) != nullptr, c.knob);
            QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("led-d13")) != nullptr, c.board);
            QCOMPARE(dlg.findChild<QPlainTextEdit*>(QStringLiteral("serial-view")) != nullptr, c.board);
            QTest::qWait(200); /* ticks poll the LED where there is one; the chip keeps running */
            QVERIFY(!dlg.findChild<QMessageBox*>());
        }
        qunsetenv("BRELLIX_SIMAVR"); /* the other cases' programs look for the host themselves */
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
