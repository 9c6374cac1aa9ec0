// Preloaded (LD_PRELOAD) into a Qt Widgets program under measurement: once a
// top-level window has painted completely for the first time, writes the
// CLOCK_MONOTONIC time in nanoseconds to the file descriptor named by
// BRELLIX_PROBE_FD and ends the process on the spot.
#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

namespace {

[[noreturn]] void Report()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* fd = std::getenv("BRELLIX_PROBE_FD");
    dprintf(fd != nullptr ? std::atoi(fd) : 2, "%lld\n", now.tv_sec * 1000000000LL + now.tv_nsec);
    _exit(0);
}

class FirstPaint : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!m_seen && event->type() == QEvent::Paint && watched->isWidgetType()
            && static_cast<QWidget*>(watched)->isWindow()) {
            m_seen = true;
            // The children paint and the window is flushed in this same
            // pass; a zero timer runs once all of that is done.
            QTimer::singleShot(0, [] { Report(); });
        }
        return false;
    }

private:
    bool m_seen = false;
};

void InstallProbe()
{
    QCoreApplication::instance()->installEventFilter(new FirstPaint);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallProbe)
