// The window on the board firmware under a real X server (Xvfb, run by
// window_xvfb.sh): the X server's own pointer, wheel and keyboard, faked
// through its XTEST extension, turn and push the knob and type a line into
// the serial pane, as a hand at the screen would.
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <dlfcn.h>

#include <memory>

#include "chip/chip_scenario_board.h"
#include "chip/chip_session.h"
#include "chip/chip_wiring_file.h"
#include "my_brellix_dlg.h"
#include "workbench.h"

namespace {

/* Xlib and XTEST, opened at run time: the test needs no X development
   headers, and skips where the libraries are not installed. */
class FakeInput {
public:
    FakeInput()
        : m_x11(dlopen("libX11.so.6", RTLD_NOW))
        , m_xtst(dlopen("libXtst.so.6", RTLD_NOW))
    {
        if (m_x11 == nullptr || m_xtst == nullptr)
            return;
        m_open = reinterpret_cast<void* (*)(const char*)>(dlsym(m_x11, "XOpenDisplay"));
        m_close = reinterpret_cast<int (*)(void*)>(dlsym(m_x11, "XCloseDisplay"));
        m_sync = reinterpret_cast<int (*)(void*, int)>(dlsym(m_x11, "XSync"));
        m_keycode = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(m_x11, "XKeysymToKeycode"));
        m_motion
            = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(m_xtst, "XTestFakeMotionEvent"));
        m_button
            = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(m_xtst, "XTestFakeButtonEvent"));
        m_key = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(m_xtst, "XTestFakeKeyEvent"));
        if (m_open && m_close && m_sync && m_keycode && m_motion && m_button && m_key)
            m_display = m_open(nullptr);
    }
    ~FakeInput()
    {
        if (m_display != nullptr)
            m_close(m_display);
        if (m_xtst != nullptr)
            dlclose(m_xtst);
        if (m_x11 != nullptr)
            dlclose(m_x11);
    }
    bool Ready() const { return m_display != nullptr; }

    /** The pointer to the middle of widget, then button (1 left, 4 wheel
        up, 5 wheel down) clicked. */
    void Click(const QWidget* widget, unsigned button)
    {
        const QPoint at = widget->mapToGlobal(widget->rect().center());
        m_motion(m_display, 0, at.x(), at.y(), 0);
        m_button(m_display, button, 1, 0);
        m_button(m_display, button, 0, 0);
        m_sync(m_display, 0);
    }
    /** A key by its X keysym, pressed and let go. */
    void Type(unsigned long keysym)
    {
        const unsigned char code = m_keycode(m_display, keysym);
        m_key(m_display, code, 1, 0);
        m_key(m_display, code, 0, 0);
        m_sync(m_display, 0);
    }

private:
    void* m_x11;
    void* m_xtst;
    void* m_display = nullptr;
    void* (*m_open)(const char*) = nullptr;
    int (*m_close)(void*) = nullptr;
    int (*m_sync)(void*, int) = nullptr;
    unsigned char (*m_keycode)(void*, unsigned long) = nullptr;
    int (*m_motion)(void*, int, int, int, unsigned long) = nullptr;
    int (*m_button)(void*, unsigned, int, unsigned long) = nullptr;
    int (*m_key)(void*, unsigned, int, unsigned long) = nullptr;
};

QByteArray Count(const CMyBrellixDlg& dlg)
{
    return QByteArray(reinterpret_cast<const char*>(dlg.Panel().m_lcdText) + 7, 2);
}

} // namespace

class ChipWindowXTest : public QObject {
    Q_OBJECT

private slots:
    void realPointerAndKeysDriveTheBoard()
    {
        FakeInput input;
        if (!input.Ready())
            QSKIP("no X display with the XTEST extension (libXtst6)");
        WorkbenchOptions options;
        options.look = PanelLookChoice{LCD_LOOK_MODULE, LCD_ROM_A00, LCD_SCHEME_YELLOW_GREEN};
        options.chipOptions.host = CHIP_HOST;
        options.chipOptions.elf = BOARD_IO_ELF;
        std::string error;
        QVERIFY2(ResolveChipWiring(BOARD_IO_WIRING, options.chipOptions.wiring, options.wiring, error), error.c_str());
        options.board = ChipScenarioBoard(options.wiring, options.wiring.display);
        options.chip = std::make_shared<ChipSession>();
        QVERIFY2(options.chip->Start(options.chipOptions), options.chip->Failure().c_str());
        CMyBrellixDlg dlg(nullptr, options.look, true);
        CWorkbench workbench(dlg, options);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* view = dlg.findChild<QPlainTextEdit*>(QStringLiteral("serial-view"));
        QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().startsWith(QStringLiteral("ready")), 2000);

        auto* knob = dlg.findChild<QWidget*>(QStringLiteral("encoder-knob"));
        for (int notch = 0; notch < 3; ++notch)
            input.Click(knob, 4); /* the wheel up: clockwise */
        input.Click(knob, 5);
        QTRY_COMPARE_WITH_TIMEOUT(Count(dlg), QByteArray("2 "), 3000);
        input.Click(knob, 1); /* its push clears the count */
        QTRY_COMPARE_WITH_TIMEOUT(Count(dlg), QByteArray("0 "), 3000);

        input.Click(dlg.findChild<QLineEdit*>(QStringLiteral("serial-line")), 1);
        QTRY_VERIFY_WITH_TIMEOUT(dlg.findChild<QLineEdit*>(QStringLiteral("serial-line"))->hasFocus(), 2000);
        input.Type('h');
        input.Type('i');
        input.Type(0xFF0D); /* Return */
        QTRY_VERIFY_WITH_TIMEOUT(view->toPlainText().contains(QStringLiteral("got hi")), 3000);
        dlg.close();
        QCOMPARE(workbench.Finish(), 0);
    }
};

QTEST_MAIN(ChipWindowXTest)
#include "window_x_test.moc"
