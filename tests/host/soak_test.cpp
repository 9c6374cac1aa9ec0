// The window through a long session on the offscreen platform: the blink
// clock at a test-only interval and random clicks on the five keys. Peak
// memory must stay flat after the first thousand events; the sanitizer
// build checks for leaks. BRELLIX_SOAK_FULL=1 runs the full 100,000 ticks and
// 20,000 clicks, otherwise a tenth of each.
#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "device/demo_settings.h"
#include "my_brellix_dlg.h"

namespace {

/** The process's peak resident memory so far, in KiB (VmHWM). */
long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return 0;
}

/** Counts the timer events the dialog receives: its blink ticks. */
class TickCounter : public QObject {
public:
    long ticks = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Timer)
            ++ticks;
        return false;
    }
};

bool SanitizedBuild()
{
#if defined(__SANITIZE_ADDRESS__)
    return true; /* freed memory sits in quarantine: peaks are not flat */
#else
    return false;
#endif
}

} // namespace

class SoakTest : public QObject {
    Q_OBJECT

private slots:
    void longSessionKeepsMemoryFlat()
    {
        const bool full = qEnvironmentVariableIntValue("BRELLIX_SOAK_FULL") != 0;
        const long ticks = full ? 100000 : 10000;
        const long clicks = full ? 20000 : 2000;

        RestoreDemoSettings();
        CMyBrellixDlg dlg;
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        const QList<QPushButton*> keys = dlg.findChildren<QPushButton*>();
        QCOMPARE(keys.size(), 5);
        TickCounter counter;
        dlg.installEventFilter(&counter);
        dlg.setBlinkInterval(0);

        std::mt19937 random(20261215);
        std::uniform_int_distribution<int> pick(0, 4);
        long clicked = 0;
        long peakAfterWarmUp = 0;
        while (counter.ticks < ticks) {
            QCoreApplication::processEvents();
            for (; clicked * ticks < counter.ticks * clicks; ++clicked)
                QTest::mouseClick(keys[pick(random)], Qt::LeftButton);
            if (peakAfterWarmUp == 0 && counter.ticks + clicked >= 1000)
                peakAfterWarmUp = PeakKiB();
        }
        const long peak = PeakKiB();
        std::printf("soak: %ld ticks, %ld clicks, peak memory %.1f MiB after 1,000 events, %.1f MiB at the end\n",
            counter.ticks, clicked, static_cast<double>(peakAfterWarmUp) / 1024, static_cast<double>(peak) / 1024);
        if (!SanitizedBuild())
            QVERIFY2(peak - peakAfterWarmUp < 1024, "peak memory grew by 1 MiB or more after the first 1,000 events");
    }
};

QTEST_MAIN(SoakTest)
#include "soak_test.moc"
