// The module look end to end: tests/firmware/look_glyphs.cpp built with ROM
// A00 and A02; their runners' screenshots read back dot by dot at the
// documented geometry, the options that override the firmware's look, and
// the window's glass, grabbed at ratio 1, pixel for pixel the screenshot.
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "menu/menu_node.h"
#include "module/lcd_look.h"
#include "my_brellix_dlg.h"

namespace {

// A raw string, so escapes such as \x00 and \xFF go into the YAML file as typed and are left to
// the scenario reader. The same codes are expected before and after the OK press, so a change
// between the two pictures comes from the glyphs and not from the text.
const char SCENARIO[] = R"(name: Module look
version: 1
steps:
  - expect-lcd: ["\x00\x01AH\xFF\x5C\x7E\xDF", "glyphs"]
  - take-screenshot: {save-to: before.png}
  - press: ok
  - expect-lcd: ["\x00\x01AH\xFF\x5C\x7E\xDF", "glyphs"]
  - take-screenshot: {save-to: after.png}
)";

using Shape = const char* const[8]; /* 8 rows of 5 dots, '#' lit */

// Neighbouring dots differ both across and down, so a picture shifted by one dot would read as the
// inverse pattern.
const Shape kCheck = {"#.#.#", ".#.#.", "#.#.#", ".#.#.", "#.#.#", ".#.#.", "#.#.#", ".#.#."};
const Shape kFrame = {"#####", "#...#", "#...#", "#...#", "#...#", "#...#", "#####", "....."};
const Shape kDot = {".....", ".....", ".....", "..#..", ".....", ".....", ".....", "....."};
const Shape kA = {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "....."};
const Shape kH = {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#", "....."};
const Shape kBlock = {"#####", "#####", "#####", "#####", "#####", "#####", "#####", "#####"};
const Shape kYDiaeresis = {".#.#.", ".....", "#...#", "#...#", "#...#", ".####", "....#", ".###."}; /* A02: Latin-1 */
const Shape kYen = {"#...#", ".#.#.", "#####", "..#..", "#####", "..#..", "..#..", "....."};
const Shape kRightArrow = {".....", "..#..", "...#.", "#####", "...#.", "..#..", ".....", "....."};
const Shape kRaisedCircle = {"###..", "#.#..", "###..", ".....", ".....", ".....", ".....", "....."};
const Shape kBackslash = {".....", "#....", ".#...", "..#..", "...#.", "....#", ".....", "....."};
const Shape kTilde = {".....", ".....", ".#...", "#.#.#", "...#.", ".....", ".....", "....."};

/* The cell's dots as the image shows them; a dot whose 3x3 square is not one
   colour, or is neither colour of the scheme, reads as '?'. */
QString CellDots(const QImage& image, int col, int row, LcdScheme scheme)
{
    const LcdLookColors colors = LcdLookColorsOf(scheme);
    QString dots;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 5; ++x) {
            // Left edge of the dot's square: the margin, then whole cells, then dots within the
            // cell. Cell 2, dot 3 starts two cell steps and three dot steps after the margin.
            const int left = LCD_LOOK_MARGIN + LCD_LOOK_CELL_STEP_X * col + LCD_LOOK_DOT_STEP * x;
            const int top = LCD_LOOK_MARGIN + LCD_LOOK_CELL_STEP_Y * row + LCD_LOOK_DOT_STEP * y;
            const QRgb first = image.pixel(left, top);
            bool even = true;
            for (int dy = 0; dy < LCD_LOOK_DOT_SIZE; ++dy)
                for (int dx = 0; dx < LCD_LOOK_DOT_SIZE; ++dx)
                    even = even && image.pixel(left + dx, top + dy) == first;
            // Evenness is tested first, so a square with one stray pixel reads '?' even if its top
            // left pixel has the lit colour.
            dots += !even               ? QLatin1Char('?')
                : first == colors.lit   ? QLatin1Char('#')
                : first == colors.unlit ? QLatin1Char('.')
                                        : QLatin1Char('?');
        }
        // The line end after each row matches ShapeText, so both strings have the same layout and
        // can be compared directly.
        dots += QLatin1Char('\n');
    }
    return dots;
}

QString ShapeText(const Shape& shape)
{
    QString text;
    for (const char* row : shape)
        text += QLatin1String(row) + QLatin1Char('\n');
    return text;
}

/* The screenshots of one run of the runner in a folder of its own. */
struct Shots {
    // Stays -1 when the scenario could not be written or the runner did not end normally in time,
    // so such a run cannot pass for exit code 0.
    int status = -1;
    QString err;
    QImage before;
    QImage after;
};

} // namespace

// Checks the picture by two routes: the runner's PNG files against the shapes above, then the
// window's glass against those PNG files. RunLook makes the files for each test, so no test
// depends on what an earlier one left behind.
class LookTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    int m_runs = 0;

    // Writes the scenario into a new numbered folder, runs the runner on it and loads both
    // pictures. The process gets no working directory, so the pictures are found here only if the
    // relative save-to names are taken from the scenario file's folder.
    Shots RunLook(const QString& runner, const QStringList& options)
    {
        const QString folder = m_dir.filePath(QString::number(++m_runs));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/look.yaml"));
        if (!file.open(QIODevice::WriteOnly) || file.write(SCENARIO) < 0)
            return {};
        // Closing flushes the file, so the runner finds the whole scenario when it opens it.
        file.close();
        QProcess process;
        process.start(runner, options + QStringList{QStringLiteral("--quiet"), file.fileName()});
        Shots shots;
        // A crashed process has finished too, so the exit status is asked as well. A failed start
        // or a run over 30 seconds leaves the status at -1.
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit)
            shots.status = process.exitCode();
        shots.err = QString::fromUtf8(process.readAllStandardError());
        // One pixel format for both pictures lets them be compared with a grabbed widget. A
        // missing file gives a null image, which the size checks turn down.
        shots.before = QImage(folder + QStringLiteral("/before.png")).convertToFormat(QImage::Format_ARGB32);
        shots.after = QImage(folder + QStringLiteral("/after.png")).convertToFormat(QImage::Format_ARGB32);
        return shots;
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void screenshotsShowTheModuleDotByDot_data()
    {
        QTest::addColumn<QString>("runner");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<bool>("a02");
        QTest::newRow("A00") << QStringLiteral(LOOK_A00_RUN) << QStringList{} << false;
        QTest::newRow("A02") << QStringLiteral(LOOK_A02_RUN) << QStringList{} << true;
        // The option wins over the ROM the firmware was built with, so the A00 program must show
        // the A02 shapes.
        QTest::newRow("A00 firmware, --rom a02") << QStringLiteral(LOOK_A00_RUN) << QStringList{"--rom", "a02"} << true;
    }
    void screenshotsShowTheModuleDotByDot()
    {
        QFETCH(QString, runner);
        QFETCH(QStringList, options);
        QFETCH(bool, a02);
        const Shots shots = RunLook(runner, options);
        QVERIFY2(shots.status == 0, qPrintable(shots.err));
        QVERIFY(shots.err.isEmpty()); /* no busy warning: the driver waits */
        QCOMPARE(shots.before.size(), QSize(LCD_LOOK_WIDTH, LCD_LOOK_HEIGHT));
        QCOMPARE(shots.after.size(), QSize(LCD_LOOK_WIDTH, LCD_LOOK_HEIGHT));
        // The cells of row 0, with nullptr for a picture that is not compared. Cell 4 holds code
        // 0xFF: a full block with ROM A00, a y with two dots with A02.
        const struct {
            int col;
            const Shape* before;
            const Shape* after;
        } cells[] = {
            {0, &kCheck, &kCheck},
            {1, &kFrame, &kDot}, /* redefined in place: the cell was not written again */
            {2, &kA, &kA},
            {3, &kH, &kH},
            {4, a02 ? &kYDiaeresis : &kBlock, nullptr}, /* A02 has Latin-1 letters at 0xC0-0xFF */
            {5, a02 ? &kBackslash : &kYen, nullptr},
            {6, a02 ? &kTilde : &kRightArrow, nullptr},
            {7, a02 ? nullptr : &kRaisedCircle, nullptr},
        };
        for (const auto& cell : cells) {
            if (cell.before != nullptr)
                QCOMPARE(CellDots(shots.before, cell.col, 0, LCD_SCHEME_YELLOW_GREEN), ShapeText(*cell.before));
            if (cell.after != nullptr)
                QCOMPARE(CellDots(shots.after, cell.col, 0, LCD_SCHEME_YELLOW_GREEN), ShapeText(*cell.after));
        }
        // The corner belongs to no dot, so it shows the background colour.
        QCOMPARE(shots.before.pixel(0, 0), LcdLookColorsOf(LCD_SCHEME_YELLOW_GREEN).background);
    }

    void optionsOverrideTheFirmwaresLook()
    {
        // The value is joined with an equals sign here and given as a separate argument below, so
        // both spellings are covered.
        const Shots blue = RunLook(QStringLiteral(LOOK_A00_RUN), {"--colors=blue"});
        QCOMPARE(blue.status, 0);
        QCOMPARE(blue.before.pixel(0, 0), LcdLookColorsOf(LCD_SCHEME_BLUE).background);
        // CellDots must be told the blue scheme, because it knows only the two dot colours of the
        // scheme it is given.
        QCOMPARE(CellDots(blue.before, 2, 0, LCD_SCHEME_BLUE), ShapeText(kA));
        const Shots classic = RunLook(QStringLiteral(LOOK_A00_RUN), {"--look", "classic"});
        QCOMPARE(classic.status, 0);
        QVERIFY(classic.before.size() != QSize(LCD_LOOK_WIDTH, LCD_LOOK_HEIGHT)); /* the classic panel area */
        const Shots bad = RunLook(QStringLiteral(LOOK_A00_RUN), {"--colors", "pink"});
        QCOMPARE(bad.status, 2);
        QVERIFY2(bad.err.startsWith(QStringLiteral("look_a00-run: --colors takes yellow-green|blue, not 'pink'\n")),
            qPrintable(bad.err));
    }

    /* The window runs the same firmware (A00) in this process. */
    void windowGlassEqualsTheScreenshot()
    {
        const Shots shots = RunLook(QStringLiteral(LOOK_A00_RUN), {});
        QCOMPARE(shots.status, 0);
        CMyBrellixDlg dlg(nullptr, PanelLookChoice{LCD_LOOK_MODULE, LCD_ROM_A00, LCD_SCHEME_YELLOW_GREEN});
        QVERIFY(dlg.Glass() != nullptr);
        // At another ratio the grabbed image would have a different pixel count and could not
        // equal the screenshot.
        QCOMPARE(dlg.Glass()->devicePixelRatioF(), 1.0);
        QCOMPARE(dlg.Glass()->grab().toImage().convertToFormat(QImage::Format_ARGB32), shots.before);
        QVERIFY(!dlg.Glass()->IsBlinking()); /* the cursor is off */
        // The same step as the scenario's OK press, so the glass must now match the second
        // picture.
        dlg.OnKey(KEY_OK);
        QCOMPARE(dlg.Glass()->grab().toImage().convertToFormat(QImage::Format_ARGB32), shots.after);
        // The length is given because the first code is 0, where a C string would end. The literal
        // is split after \x01 because A is a hex digit: unsplit, the compiler would read the
        // single code 0x1A.
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(dlg.Panel().m_lcdText), 8),
            QByteArray("\x00\x01"
                       "AH\xFF\x5C\x7E\xDF",
                8)); /* the codes the firmware wrote */
    }
};

QTEST_MAIN(LookTest)
#include "look_test.moc"
