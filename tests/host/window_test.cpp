// The simulator window driven as a user drives it: real clicks and keys
// through the window system, blink ticks, and pixels read back.
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "about_dlg.h"
#include "classic_look.h"
#include "demo/demo_menu.h"
#include "demo/demo_params.h"
#include "device/demo_settings.h"
#include "lcd_area.h"
#include "menu/menu_node.h"
#include "my_brellix_app.h"
#include "my_brellix_dlg.h"
#include "quit_signals.h"
#include "scenario/scenario.h"

namespace {

// The box drawn behind a character, and below it the dialog face, which also shows in a cell
// holding code 0 after a full repaint.
const QColor kGreen(120, 200, 120);
const QColor kFace(212, 208, 200);

/* Every event the current node receives while the recorder is current. */
std::vector<std::pair<uint8_t, uint8_t>> g_events;

// Handler for the recorder nodes in the tests. It keeps the event kind and the first data byte,
// which is the key code for a key event and the phase for a blink event.
void RecordEvent(MenuNode*, uint8_t kind, const uint8_t* data)
{
    g_events.emplace_back(kind, *data);
}

QString Text(const CMyBrellixDlg& dlg)
{
    // The explicit length keeps codes of 0 in the string, where a C string would stop.
    return QString::fromLatin1(reinterpret_cast<const char*>(dlg.m_lcdText), LCD_CELLS);
}

/** Two rows of the panel, each padded to 16. */
QString Screen(const QString& row0, const QString& row1)
{
    // The rows are joined without a separator, since m_lcdText holds row 1 directly after row 0. A
    // text longer than 16 is not cut and would push the second row out of place.
    return row0.leftJustified(16) + row1.leftJustified(16);
}

/** What the window system shows of the panel, without repainting. */
QImage OnScreen(CMyBrellixDlg& dlg)
{
    // Reads the window's pixels from the screen, so a character that was stored but not drawn
    // shows up as a difference. The crop makes the image line up with what RenderLcdArea returns.
    return dlg.screen()->grabWindow(dlg.winId()).toImage().convertToFormat(QImage::Format_RGB32).copy(LcdAreaRect());
}

/** The panel as a full repaint draws it now. */
QImage Grabbed(CMyBrellixDlg& dlg)
{
    // grab() paints the widget anew, so pixels drawn without being stored in the text array do not
    // appear here.
    return dlg.grab().toImage().convertToFormat(QImage::Format_RGB32).copy(LcdAreaRect());
}

QImage Rendered(const CMyBrellixDlg& dlg)
{
    // The reference picture, made from the text array alone with no help from the window's own
    // painting.
    return RenderLcdArea(dlg.m_lcdText).convertToFormat(QImage::Format_RGB32);
}

/** Once a nested loop (a menu's, a modal dialog's) shows the widget that
    find returns, runs act on it; gives up after two seconds so a test that
    fails cannot hang. */
template <typename Widget> void WhenShown(std::function<Widget*()> find, std::function<void(Widget*)> act)
{
    // The timer belongs to the application because it has to outlive this call. WhenShown returns
    // at once and must be called before the action that opens the menu or dialog, since that
    // action blocks in a loop of its own.
    auto* poll = new QTimer(qApp);
    // Shared with the lambda, which runs after this function has returned. The two seconds count
    // from here, not from the opening of the widget.
    auto deadline = std::make_shared<QDeadlineTimer>(2000);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, deadline, find, act] {
        Widget* widget = find();
        // Once the deadline has passed a null widget falls through, so the timer is cleaned up
        // without calling act.
        if (widget == nullptr && !deadline->hasExpired())
            return;
        // Stopped before act runs: act may wait in an event loop, where a running timer would fire
        // again and call act a second time. Deletion is deferred because this code runs inside the
        // timer's own signal.
        poll->stop();
        poll->deleteLater();
        if (widget != nullptr)
            act(widget);
    });
    poll->start(10);
}

QMenu* ActivePopupMenu()
{
    return qobject_cast<QMenu*>(QApplication::activePopupWidget());
}

template <typename Dialog> Dialog* ActiveModal()
{
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    // An invisible dialog counts as not there yet, so polling goes on until act has a shown window
    // to send keys to.
    return dialog != nullptr && dialog->isVisible() ? dialog : nullptr;
}

} // namespace

// Most tests start from the fresh window that init shows. Those about keys and the clock then make
// a recorder node current, so g_events holds the raw events instead of the menu acting on them.
// Tests of menus and modal dialogs register their actions with WhenShown first and then trigger
// the opening, which returns after the nested loop has ended.
class WindowTest : public QObject {
    Q_OBJECT

private:
    // Held by pointer because some tests destroy the window early, to build another or to let the
    // application open its own.
    std::unique_ptr<CMyBrellixDlg> m_dlg;
    // In tab order: plus, minus, switch, OK, cancel. Tests rely on the positions, such as
    // m_keys[3] for OK, and the pointers are good only while m_dlg's window lives.
    QList<QPushButton*> m_keys;

    QPushButton* Key(const char* name) { return m_dlg->findChild<QPushButton*>(QLatin1String(name)); }
    /** A left click through the window system, as a user's click arrives. */
    void Click(QPushButton* button)
    {
        // The event goes to the window and not to the button, so a modal dialog can block it. The
        // position is the button's centre in its parent's coordinates, which fits because the
        // buttons sit directly in the dialog.
        QTest::mouseClick(m_dlg->windowHandle(), Qt::LeftButton, {}, button->geometry().center());
    }
    // Delivers one timer event synchronously, so a test can step the blink phase without waiting
    // for the clock.
    void Tick()
    {
        QTimerEvent tick(0);
        QCoreApplication::sendEvent(m_dlg.get(), &tick);
    }

private slots:
    void init()
    {
        // Settings, blink phase and recorded events are globals that outlive a window. They are
        // reset before the window is built, so it starts from the same state in each test and data
        // row.
        RestoreDemoSettings();
        g_blinkPhase = 0;
        g_events.clear();
        m_dlg = std::make_unique<CMyBrellixDlg>();
        m_dlg->show();
        // Clicks and screen grabs go through the window system and need the window to be up first.
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        m_keys.clear();
        for (const char* name : {"keyPlus", "keyMinus", "keySwitch", "keyOk", "keyCancel"})
            m_keys.append(Key(name));
    }
    void cleanup() { m_dlg.reset(); }

    void lookAndLayout()
    {
        QCOMPARE(QApplication::applicationName(), QStringLiteral("Brellix"));
        QCOMPARE(QApplication::applicationVersion(), QStringLiteral(BRELLIX_VERSION));
        QCOMPARE(QApplication::style()->name(), QStringLiteral("windows"));
        QCOMPARE(m_dlg->palette().color(QPalette::Button), kFace);
        QCOMPARE(m_dlg->windowTitle(), QStringLiteral("Velquor"));
        const QList<QSize> iconSizes = m_dlg->windowIcon().availableSizes();
        QVERIFY(iconSizes.contains(QSize(32, 32)) && iconSizes.contains(QSize(16, 16)));
        QCOMPARE(m_dlg->size(), QSize(278, 248));
        // Equal limits mean the user cannot resize the window.
        QCOMPARE(m_dlg->minimumSize(), m_dlg->maximumSize());
        const QRect work = m_dlg->screen()->availableGeometry();
        // Centred in the work area: with 800 by 600 free at the origin, the window would stand at
        // (261, 176).
        QCOMPARE(m_dlg->pos(), work.topLeft() + QPoint((work.width() - 278) / 2, (work.height() - 248) / 2));
        QVERIFY(!(m_dlg->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));

        // Dialog units at 6 x 12, rounded half up: template order is tab order.
        const QList<QPair<QString, QRect>> expected = {
            {QStringLiteral("+"), QRect(24, 135, 42, 29)},
            {QStringLiteral("-"), QRect(24, 192, 42, 29)},
            {QStringLiteral("切换"), QRect(93, 164, 42, 29)},
            {QStringLiteral("确定"), QRect(152, 164, 42, 29)},
            {QStringLiteral("取消"), QRect(210, 164, 42, 29)},
        };
        // Checked before the loop, which uses the expected list's length to index m_keys.
        QCOMPARE(m_keys.size(), expected.size());
        for (qsizetype i = 0; i < expected.size(); ++i) {
            QCOMPARE(m_keys[i]->text(), expected[i].first);
            // A dialog unit is 6/4 pixel across and 12/8 pixel down, so a height of 19 units is
            // 28.5 pixels and becomes 29.
            QCOMPARE(m_keys[i]->geometry(), expected[i].second);
            // With autoDefault, Enter presses the button that has the focus;
            // keyboardFollowsTabOrder depends on it.
            QVERIFY(m_keys[i]->autoDefault());
        }
        QCOMPARE(LcdAreaRect(), QRect(47, 32, 179, 53));

        // The dialog font must draw the Chinese labels, never empty boxes.
        const QFont font = m_keys[2]->font();
        QCOMPARE(QFontInfo(font).pixelSize(), 12);
        const QFontMetrics metrics(font);
        // These characters take one QChar each, so stepping by QChar tests whole characters.
        for (QChar ch : QStringLiteral("切换确定取消关于版"))
            QVERIFY2(metrics.inFont(ch), qPrintable(QFontInfo(font).family()));
        QCOMPARE(QFontInfo(LcdCellFont()).family(), QStringLiteral("DejaVu Sans Mono"));
        QCOMPARE(LcdCellRect(0, 0).size(), QSize(8, 16));
    }

    void clicksSendKeyCodes_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("code");
        QTest::newRow("+") << "keyPlus" << int(KEY_PLUS);
        QTest::newRow("-") << "keyMinus" << int(KEY_MINUS);
        QTest::newRow("切换") << "keySwitch" << int(KEY_SWITCH);
        QTest::newRow("确定") << "keyOk" << int(KEY_OK);
        QTest::newRow("取消") << "keyCancel" << int(KEY_CANCEL);
    }
    void clicksSendKeyCodes()
    {
        QFETCH(QString, button);
        QFETCH(int, code);
        MenuNode recorder;
        MenuNodeInit(&recorder, RecordEvent, nullptr, 0);
        // From here the recorder receives the events instead of the demonstration menu. Entering
        // it must not record anything, because the list is compared whole below.
        MenuEnter(&recorder);
        Click(m_dlg->findChild<QPushButton*>(button));
        const std::vector<std::pair<uint8_t, uint8_t>> one = {{MENU_EVENT_KEY, uint8_t(code)}};
        // Comparing the whole list also catches a click that sends its code twice, once for the
        // press and once for the release.
        QCOMPARE(g_events, one);
    }

    void shortcutsSendOneKeyCode_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code"); /* 0: no key event */
        // Keys and modifiers travel through the data table as int and are cast back in the test.
        const int keypad = Qt::KeypadModifier;
        QTest::newRow("+") << int(Qt::Key_Plus) << 0 << int(KEY_PLUS);
        QTest::newRow("Shift and + (US layout)") << int(Qt::Key_Plus) << int(Qt::ShiftModifier) << int(KEY_PLUS);
        QTest::newRow("keypad +") << int(Qt::Key_Plus) << keypad << int(KEY_PLUS);
        QTest::newRow("-") << int(Qt::Key_Minus) << 0 << int(KEY_MINUS);
        QTest::newRow("keypad -") << int(Qt::Key_Minus) << keypad << int(KEY_MINUS);
        QTest::newRow("S") << int(Qt::Key_S) << 0 << int(KEY_SWITCH);
        QTest::newRow("O") << int(Qt::Key_O) << 0 << int(KEY_OK);
        QTest::newRow("C") << int(Qt::Key_C) << 0 << int(KEY_CANCEL);
        QTest::newRow("Shift+S is no key") << int(Qt::Key_S) << int(Qt::ShiftModifier) << 0;
        QTest::newRow("Ctrl+C copies, no key") << int(Qt::Key_C) << int(Qt::ControlModifier) << 0;
        QTest::newRow("Alt+O is no key") << int(Qt::Key_O) << int(Qt::AltModifier) << 0;
    }
    void shortcutsSendOneKeyCode()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        MenuNode recorder;
        MenuNodeInit(&recorder, RecordEvent, nullptr, 0);
        MenuEnter(&recorder);
        m_keys[3]->setFocus(); /* whichever button has the focus */
        QTest::keyClick(m_dlg->windowHandle(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        std::vector<std::pair<uint8_t, uint8_t>> expected;
        // Code 0 leaves the expected list empty, so the key must cause no event at all, not just a
        // different one.
        if (code != 0)
            expected.emplace_back(MENU_EVENT_KEY, uint8_t(code));
        QCOMPARE(g_events, expected);
        // A shortcut must leave the focus where it was, or the next Enter would press another
        // button.
        QCOMPARE(QApplication::focusWidget(), m_keys[3]);
    }

    void keysNameTheirShortcuts()
    {
        const QStringList hints = {QStringLiteral("plus (shortcut +)"), QStringLiteral("minus (shortcut -)"),
            QStringLiteral("switch (shortcut S)"), QStringLiteral("ok (shortcut O)"),
            QStringLiteral("cancel (shortcut C)")};
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            QCOMPARE(m_keys[i]->toolTip(), hints[i]);
            // The accessible name repeats the tooltip, so a screen reader announces the shortcut
            // as well.
            QCOMPARE(m_keys[i]->accessibleName(), hints[i]);
        }
    }

    void clockPausesAndStepsWithoutLosingThePhase()
    {
        MenuNode recorder;
        MenuNodeInit(&recorder, RecordEvent, nullptr, 0);
        MenuEnter(&recorder);
        QWindow* window = m_dlg->windowHandle();
        // A short interval keeps the test quick: three ticks take about 60 ms.
        m_dlg->setBlinkInterval(20);
        QTRY_VERIFY(g_events.size() >= 3);
        QTest::keyClick(window, Qt::Key_P);
        QVERIFY(m_dlg->IsClockPaused());
        // The count at the pause is the base for the checks that follow. The wait of 100 ms spans
        // five intervals, in which a clock still running would add events.
        const size_t atPause = g_events.size();
        QTest::qWait(100);
        QCOMPARE(g_events.size(), atPause);
        QTest::keyClick(window, Qt::Key_T);
        QTest::keyClick(window, Qt::Key_T);
        QCOMPARE(g_events.size(), atPause + 2); /* one tick per press */
        QTest::keyClick(window, Qt::Key_P);
        QVERIFY(!m_dlg->IsClockPaused());
        // Two of these four events came from the T presses, so at least two more must come from
        // the resumed clock.
        QTRY_VERIFY(g_events.size() >= atPause + 4);
        QTest::keyClick(window, Qt::Key_T); /* no single tick while running */
        // Paused again so that the list stops growing before it is read.
        m_dlg->PauseClock(true);
        // Phases must run 0, 1, 0, 1 from the first event on, across the pause, the single steps
        // and the restart. A phase that was skipped or repeated would break the pattern from that
        // event on.
        for (size_t i = 0; i < g_events.size(); ++i)
            QCOMPARE(g_events[i], std::make_pair(uint8_t(MENU_EVENT_BLINK), uint8_t(i % 2)));
    }

    void copyPanelAsExpectLcd()
    {
        m_dlg->FillLcdText(' ');
        const char row0[] = "\"q\\ \x7E\x7F\xDF";
        // The array has eight bytes with its terminator, so the loop writes the seven codes to
        // columns 0 to 6.
        for (size_t col = 0; col + 1 < sizeof row0; ++col)
            m_dlg->SetLcdChar(uint8_t(col), 0, uint8_t(row0[col]));
        m_dlg->SetLcdChar(15, 1, 0);
        QTest::keyClick(m_dlg->windowHandle(), Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        // Blanks at the end of row 0 are left out, while the fifteen in row 1 stay because a code
        // follows them. Quote and backslash are escaped, 0x7E is written as a plain tilde, and
        // 0x7F, 0xDF and 0 become \x escapes.
        QCOMPARE(copied, QStringLiteral("- expect-lcd: [\"\\\"q\\\\ ~\\x7F\\xDF\", \"               \\x00\"]\n"));
        Scenario scenario;
        ScenarioFault fault;
        // The two spaces in front indent the copied line as an item of the steps list.
        const std::string file = "name: pasted\nversion: 1\nsteps:\n  " + copied.toStdString();
        QVERIFY2(ParseScenario(file, scenario, fault), fault.message.c_str());
        // Compared with the full 32 cells, so reading the line back must also restore the blanks
        // dropped from the end of row 0.
        QCOMPARE(scenario.Bytes(scenario.steps.at(0)),
            std::string_view(reinterpret_cast<const char*>(m_dlg->m_lcdText), LCD_CELLS));
    }

    void drawLcdCharLeavesTheTextAlone()
    {
        uint8_t shown[LCD_CELLS];
        // A copy taken before the drawing calls, to show that they leave m_lcdText as it was.
        std::memcpy(shown, m_dlg->m_lcdText, LCD_CELLS);
        const QImage before = m_dlg->grab().toImage().convertToFormat(QImage::Format_RGB32);
        m_dlg->DrawLcdChar(3, 1, 'X');
        m_dlg->DrawLcdChar(16, 0, 'Z'); /* past the last column: drawn where the column says */
        QVERIFY(std::memcmp(shown, m_dlg->m_lcdText, LCD_CELLS) == 0);
        // Row 1 starts at index 16, so column 3 is index 19. The X goes into the copy only, which
        // then gives the reference picture for that cell.
        shown[16 + 3] = 'X';
        QImage expected = RenderLcdArea(shown).convertToFormat(QImage::Format_RGB32);
        const QImage screen
            = m_dlg->screen()->grabWindow(m_dlg->winId()).toImage().convertToFormat(QImage::Format_RGB32);
        const QRect x = LcdCellRect(3, 1);
        // Cell rectangles are in window coordinates, while the rendered image starts at the panel
        // area's corner. With that corner at (47, 32), a cell at (87, 60) is found at (40, 28) in
        // the image.
        QCOMPARE(screen.copy(x), expected.copy(x.translated(-LcdAreaRect().topLeft())));
        const QRect z = LcdCellRect(16, 0);
        QCOMPARE(screen.pixelColor(z.topLeft()), kGreen);
        // The green corner shows that a box was drawn past column 15, and the difference from the
        // earlier picture shows that something new is there.
        QVERIFY(screen.copy(z) != before.copy(z));
        m_dlg->repaint(); /* a full redraw shows the text array again */
        QCOMPARE(OnScreen(*m_dlg), Rendered(*m_dlg));
    }

    void keyboardFollowsTabOrder()
    {
        MenuNode recorder;
        MenuNodeInit(&recorder, RecordEvent, nullptr, 0);
        MenuEnter(&recorder);
        QWindow* window = m_dlg->windowHandle();
        std::vector<std::pair<uint8_t, uint8_t>> expected;
        for (qsizetype i = 0; i < m_keys.size(); ++i) {
            QCOMPARE(QApplication::focusWidget(), m_keys[i]);
            // Enter and Space both press the focused button.
            QTest::keyClick(window, i % 2 == 0 ? Qt::Key_Return : Qt::Key_Space);
            QTest::keyClick(window, Qt::Key_Tab);
        }
        // Five Tabs lead through the five buttons and back to the first.
        QCOMPARE(QApplication::focusWidget(), m_keys[0]);
        for (uint8_t code : {KEY_PLUS, KEY_MINUS, KEY_SWITCH, KEY_OK, KEY_CANCEL})
            expected.emplace_back(MENU_EVENT_KEY, code);
        QCOMPARE(g_events, expected);
    }

    void oneKeyPressThroughClicksAndTicks()
    {
        QCOMPARE(Text(*m_dlg), Screen("   Welcome to", " Morvex Ver:1.3"));
        // OK leaves the welcome text for the main menu, and plus moves on to its next entry,
        // Menu01.
        Click(Key("keyOk"));
        Click(Key("keyPlus"));
        QCOMPARE(Text(*m_dlg), Screen("     Menu01", "ok        cancel"));
        Click(Key("keyOk"));
        const QString blank = Screen("Parameter2:", "");
        // The value stays blank at first, because it is drawn in the on phase only.
        QCOMPARE(Text(*m_dlg), blank);
        Tick(); /* the first tick carries the off phase */
        QCOMPARE(Text(*m_dlg), blank);
        // The second tick carries phase 1, the on phase, and shows the value.
        Tick();
        QCOMPARE(Text(*m_dlg), Screen("Parameter2:", "       20"));
        // Back to the off phase, so the plus press below changes 20 to 21 while the value is
        // hidden.
        Tick();
        Click(Key("keyPlus"));
        QCOMPARE(Text(*m_dlg), blank); /* the change shows at the next on phase */
        Tick();
        QCOMPARE(Text(*m_dlg), Screen("Parameter2:", "       21"));
        Click(Key("keyOk"));
        // The parameters count from 0, so Parameter2 is g_params[1]. It is checked after OK, once
        // the edit is finished.
        QCOMPARE(g_params[1], uint8_t(21));
        QCOMPARE(Text(*m_dlg), Screen("     Menu01", "ok        cancel"));
        // Every write was drawn at once: the screen shows it without a paint.
        QCOMPARE(OnScreen(*m_dlg), Rendered(*m_dlg));
    }

    void cellPixels()
    {
        m_dlg->SetLcdChar(17, 3, 'A'); /* folds to column 1 of row 1 */
        // Column 17 folds to 17 - 16 = 1 and row 3 to 3 - 2 = 1, which is index 16 + 1 = 17 in the
        // text array.
        QCOMPARE(m_dlg->m_lcdText[17], uint8_t('A'));
        m_dlg->SetLcdChar(2, 0, 0);
        const QImage image = m_dlg->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRect box(57, 40, 8, 16);
        QCOMPARE(LcdCellRect(0, 0), box);
        for (const QPoint& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            QCOMPARE(image.pixelColor(corner), kGreen);                  /* column 0 holds a space */
        QCOMPARE(image.pixelColor(box.right() + 1, box.top()), kFace);   /* gap to column 1 */
        QCOMPARE(image.pixelColor(box.left(), box.bottom() + 1), kFace); /* gap to row 1 */
        const QRect cell11 = LcdCellRect(1, 1);
        QCOMPARE(cell11.topLeft(), QPoint(67, 60));
        // The two cells differ in their character only, so unequal pictures mean the A was drawn.
        QVERIFY(image.copy(cell11) != image.copy(LcdCellRect(0, 1))); /* 'A' beside a space */
        const QImage zero = image.copy(LcdCellRect(2, 0)).convertToFormat(QImage::Format_RGB32);
        QImage face(zero.size(), QImage::Format_RGB32);
        face.fill(kFace);
        QCOMPARE(zero, face); /* code 0 draws not even its box */

        const QRect frame = LcdAreaRect();
        const QColor grey = ClassicPalette().color(QPalette::Dark);
        // The four corners and the middle of the top and left edges stand for the whole frame
        // line.
        for (const QPoint& p : {frame.topLeft(), frame.topRight(), frame.bottomLeft(), frame.bottomRight(),
                 QPoint(frame.center().x(), frame.top()), QPoint(frame.left(), frame.center().y())})
            QCOMPARE(image.pixelColor(p), grey);
        const QRect cells = LcdCellRect(0, 0).united(LcdCellRect(15, 1));
        // One pixel is taken off each side for the frame line, and the cells from first to last
        // must fit inside what is left.
        QVERIFY(frame.adjusted(1, 1, -1, -1).contains(cells));
    }

    void codeZeroKeepsTheOldPixelsUntilARepaint()
    {
        // OnScreen returns the panel area alone, so the cell is moved into that image's
        // coordinates.
        const QRect cell = LcdCellRect(3, 0).translated(-LcdAreaRect().topLeft());
        m_dlg->SetLcdChar(3, 0, 'X');
        const QImage withX = OnScreen(*m_dlg).copy(cell);
        m_dlg->SetLcdChar(3, 0, 0);
        QCOMPARE(m_dlg->m_lcdText[3], uint8_t(0));
        // Storing 0 changes the text array but paints nothing, so the X is still on the screen.
        QCOMPARE(OnScreen(*m_dlg).copy(cell), withX);
        m_dlg->repaint(); /* a full redraw draws nothing there, not even the box */
        QImage face(cell.size(), QImage::Format_RGB32);
        face.fill(kFace);
        QCOMPARE(OnScreen(*m_dlg).copy(cell), face);
    }

    void repaintReproducesStoredText()
    {
        // Every code once, over two screens' worth of writes.
        for (int code = 0; code < 256; ++code)
            m_dlg->SetLcdChar(uint8_t(code), uint8_t(code / 16), uint8_t(code));
        // Column and row fold, so code 0x41 goes to column 1 of row 0. The last 32 codes, 0xE0 to
        // 0xFF, are what remains, and as none of them is 0 the pixels drawn write by write must
        // equal a full rendering.
        QCOMPARE(OnScreen(*m_dlg), Rendered(*m_dlg));
        QCOMPARE(Grabbed(*m_dlg), Rendered(*m_dlg));
        // Showing the window again must bring the panel back from the stored text, with no new
        // writes from the menu.
        m_dlg->hide(); /* covered and uncovered */
        m_dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
        QCOMPARE(OnScreen(*m_dlg), Rendered(*m_dlg));
    }

    void contextMenuOffersAbout_data()
    {
        QTest::addColumn<int>("way");
        QTest::newRow("right click") << 0;
        QTest::newRow("Menu key") << 1;
        QTest::newRow("Shift+F10") << 2;
    }
    void contextMenuOffersAbout()
    {
        QFETCH(int, way);
        const QString about = QStringLiteral("关于 Brellix(&A)...");
        QStringList entries;
        QString active;
        bool aboutOpened = false;
        // Registered before the click or key below, since the menu runs its own loop and the
        // triggering call does not return until it is closed.
        WhenShown<QMenu>(ActivePopupMenu, [&](QMenu* menu) {
            for (QAction* action : menu->actions())
                if (!action->isSeparator())
                    entries << action->text();
            // Read while the menu is still open. No entry is active after a right click, while the
            // keyboard ways preselect About.
            active = menu->activeAction() != nullptr ? menu->activeAction()->text() : QString();
            if (way == 0) {
                menu->close();
                return;
            }
            // Registered before Enter is sent, because the About box is modal and holds up the
            // code that opened it.
            WhenShown<CAboutDlg>(ActiveModal<CAboutDlg>, [&](CAboutDlg* box) {
                aboutOpened = true;
                box->reject();
            });
            QTest::keyClick(menu, Qt::Key_Return); /* from the keyboard, Enter opens About */
        });
        QWindow* window = m_dlg->windowHandle();
        if (way == 0)
            QTest::mouseClick(window, Qt::RightButton, {}, QPoint(20, 20));
        else if (way == 1)
            QTest::keyClick(window, Qt::Key_Menu);
        else
            QTest::keyClick(window, Qt::Key_F10, Qt::ShiftModifier);
        const QStringList expected = {about, QStringLiteral("Pause the clock"), QStringLiteral("One tick"),
            QStringLiteral("Copy the panel as expect-lcd")};
        QCOMPARE(entries, expected);
        QCOMPARE(active, way == 0 ? QString() : about);
        // After a right click the menu is closed without a choice, so About must not have opened.
        QCOMPARE(aboutOpened, way != 0);
    }

    void aboutBoxNamesItsFirmware_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("productLine");
        QTest::newRow("the demonstration") << "Velquor"
                                           << "2.0"
                                           << "Velquor 2.0 版";
        // The caption and version here belong to another firmware, so the demonstration's name
        // must not turn up in the window or its About box.
        QTest::newRow("a firmware with a version") << "温室风扇"
                                                   << "0.3"
                                                   << "温室风扇 0.3 版";
        // An empty version leaves the caption alone on the product line, with no version suffix.
        QTest::newRow("a firmware without one") << "Greenhouse fan"
                                                << ""
                                                << "Greenhouse fan";
    }
    void aboutBoxNamesItsFirmware()
    {
        QFETCH(QString, caption);
        QFETCH(QString, version);
        QFETCH(QString, productLine);
        /* as a firmware's main sets them, and back to the demonstration's after */
        struct Identity {
            Identity(const QString& caption, const QString& version)
            {
                CMyBrellixApp::setApplicationDisplayName(caption);
                CMyBrellixApp::SetFirmwareVersion(version);
            }
            // A failed check returns from the test at once, so the names are put back in a
            // destructor. Otherwise the following tests would run under this row's caption.
            ~Identity()
            {
                CMyBrellixApp::setApplicationDisplayName(QStringLiteral("Velquor"));
                CMyBrellixApp::SetFirmwareVersion(QStringLiteral("2.0"));
            }
            // A copy would put the demonstration's names back when it is destroyed, in the middle
            // of the test.
            Identity(const Identity&) = delete;
            Identity& operator=(const Identity&) = delete;
        } identity(caption, version);
        // The window from init was built under the old names. It is destroyed first, so two
        // windows do not exist side by side while the new one is made.
        m_dlg.reset();
        m_dlg = std::make_unique<CMyBrellixDlg>();
        CAboutDlg about(m_dlg.get());
        // Gathers titles, label texts, tooltips and accessible names, so that one search covers
        // them all.
        QStringList texts{m_dlg->windowTitle(), about.windowTitle()};
        for (QLabel* label : about.findChildren<QLabel*>())
            texts << label->text();
        for (QPushButton* button : m_dlg->findChildren<QPushButton*>())
            texts << button->toolTip() << button->accessibleName();
        QCOMPARE(m_dlg->windowTitle(), caption);
        QVERIFY2(texts.contains(productLine), qPrintable(texts.join(QLatin1Char('|'))));
        // The simulator's own name and version stay in the box whatever firmware it runs.
        QVERIFY(texts.contains(QStringLiteral("Brellix " BRELLIX_VERSION)));
        if (caption != QStringLiteral("Velquor"))
            QVERIFY2(!texts.join(QLatin1Char('|')).contains(QStringLiteral("Velquor")), qPrintable(texts.join('|')));
    }

    void aboutBoxWhileTicksGoOn()
    {
        QElapsedTimer clock;
        clock.start();
        Click(Key("keyOk")); /* main menu, entry 0 */
        const QString menu = Text(*m_dlg);
        // Turns null when the dialog is destroyed, which is how the test sees that the box is
        // gone.
        QPointer<CAboutDlg> about;
        QStringList texts;
        bool okIsDefault = false;
        // Far outside the tolerance of 3 pixels, so the check fails if the box was never seen.
        QPoint aboutOffCentre(99, 99);
        QStringList defaultLook; /* main-window buttons drawn as default */
        int flipsWhileOpen = 0;
        WhenShown<QMenu>(ActivePopupMenu, [&](QMenu* popup) {
            WhenShown<CAboutDlg>(ActiveModal<CAboutDlg>, [&](CAboutDlg* box) {
                about = box;
                texts << about->windowTitle();
                aboutOffCentre = about->geometry().center() - m_dlg->frameGeometry().center();
                for (QLabel* label : about->findChildren<QLabel*>())
                    if (!label->text().isEmpty())
                        texts << label->text();
                auto* ok = about->findChild<QPushButton*>();
                okIsDefault = ok != nullptr && ok->isDefault() && ok->text() == QStringLiteral("确定");
                for (QPushButton* key : m_keys)
                    if (key->isDefault())
                        defaultLook << key->objectName();
                // The text is compared with the saved menu text after the box has closed, so a
                // click that got through would be noticed.
                Click(Key("keyPlus")); /* the main window takes no clicks now */
                // Watches the blink phase in steps of 50 ms, for at most 40 steps or two seconds.
                // It ends early after two flips, which show that the clock runs under the modal
                // box.
                for (int i = 0; i < 40 && flipsWhileOpen < 2; ++i) {
                    const uint8_t before = g_blinkPhase;
                    QTest::qWait(50);
                    flipsWhileOpen += g_blinkPhase != before ? 1 : 0;
                }
                // Enter reaches the default button and closes the box.
                QTest::keyClick(about->windowHandle(), Qt::Key_Return);
            });
            // A is the mnemonic of the About entry, marked by &A in its text.
            QTest::keyClick(popup, Qt::Key_A);
        });
        // Returns after both the menu and the About box are closed, so the values gathered in the
        // lambdas are complete below.
        QTest::mouseClick(m_dlg->windowHandle(), Qt::RightButton, {}, QPoint(20, 20));
        QVERIFY(about.isNull()); /* closed, and gone with its stack frame */
        QCOMPARE(texts.value(0), QStringLiteral("关于 Brellix"));
        QVERIFY(texts.contains(QStringLiteral("Velquor 2.0 版")));
        QVERIFY(okIsDefault);
        /* centred over the main window, give or take a frame's width */
        QVERIFY(qAbs(aboutOffCentre.x()) <= 3 && qAbs(aboutOffCentre.y()) <= 3);
        QCOMPARE(defaultLook, QStringList{QStringLiteral("keyOk")}); /* the one that had the focus */
        QVERIFY(flipsWhileOpen >= 2);
        QVERIFY(clock.elapsed() >= 550); /* two ticks take two full periods */
        QTRY_VERIFY(QApplication::activeModalWidget() == m_dlg.get() || QApplication::activeModalWidget() == nullptr);
        QCOMPARE(Text(*m_dlg), menu);
        Click(Key("keyPlus")); /* the menu carries on where it was */
        QCOMPARE(Text(*m_dlg), Screen("     Menu01", "ok        cancel"));
    }

    void quitSignalEndsTheProgramUnderTheAboutBox()
    {
        // InitInstance opens a window of its own, so the one from init has to go first.
        m_dlg.reset();
        // Has to come before the raise below: unhandled, SIGTERM would end the test program
        // itself.
        HoldQuitSignals();
        bool aboutSeen = false;
        bool rescued = false;
        // InitInstance blocks while its window is open, so the whole chain is set up beforehand:
        // window, menu, About box, then the signal.
        WhenShown<CMyBrellixDlg>(ActiveModal<CMyBrellixDlg>, [&](CMyBrellixDlg* dlg) {
            CloseOnQuitSignals(*dlg);
            // The dialog is the timer's context, so the timer is dropped when the window goes and
            // cannot write to rescued after this test has returned.
            QTimer::singleShot(5000, dlg, [&rescued] { /* a failing close must not hang the suite */
                rescued = true;
                QApplication::closeAllWindows();
            });
            WhenShown<QMenu>(ActivePopupMenu, [&](QMenu* menu) {
                WhenShown<CAboutDlg>(ActiveModal<CAboutDlg>, [&](CAboutDlg*) {
                    aboutSeen = true;
                    std::raise(SIGTERM);
                });
                QTest::keyClick(menu, Qt::Key_Return);
            });
            QTest::keyClick(dlg->windowHandle(), Qt::Key_Menu);
        });
        // Returns once the signal has closed both the About box and the window beneath it.
        QCOMPARE(static_cast<CMyBrellixApp*>(qApp)->InitInstance(), false);
        QVERIFY(aboutSeen);
        // A window that closed only through the five-second fallback counts as a failure.
        QVERIFY(!rescued);
    }

    void escapeOrCloseEndsTheProgram_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Escape") << true;
        QTest::newRow("close box") << false;
    }
    void escapeOrCloseEndsTheProgram()
    {
        QFETCH(bool, escape);
        m_dlg.reset();
        bool sawWindow = false;
        // Registered first, because InitInstance returns only after this action has closed the
        // window.
        WhenShown<CMyBrellixDlg>(ActiveModal<CMyBrellixDlg>, [&](CMyBrellixDlg* dlg) {
            sawWindow = true;
            if (escape)
                QTest::keyClick(dlg->windowHandle(), Qt::Key_Escape);
            else
                dlg->windowHandle()->close(); /* what the window manager's close box does */
        });
        QCOMPARE(static_cast<CMyBrellixApp*>(qApp)->InitInstance(), false);
        // Shows that the window really opened, as a return value of false alone would not.
        QVERIFY(sawWindow);
        QVERIFY(g_pLcdDlg == nullptr); /* no pointer to a window that is gone */
    }
};

int main(int argc, char* argv[])
{
    // Written out instead of QTEST_MAIN because the tests need this application class: they cast
    // qApp to it and call InitInstance. It must exist before the first widget is built.
    CMyBrellixApp app(argc, argv);
    CMyBrellixApp::setApplicationDisplayName(QStringLiteral("Velquor")); /* as brellix's main sets them */
    CMyBrellixApp::SetFirmwareVersion(QStringLiteral("2.0"));
    WindowTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
