// A self-pipe: the handler only writes a byte; the GUI thread reads it.
#include "quit_signals.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

namespace {

int g_quitPipe[2] = {-1, -1};

void OnQuitSignal(int)
{
    const char byte = 'q';
    [[maybe_unused]] const ssize_t written = write(g_quitPipe[1], &byte, 1); /* a full pipe already holds one */
}

} // namespace

void HoldQuitSignals()
{
    if (g_quitPipe[0] >= 0 || pipe2(g_quitPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

void CloseOnQuitSignals(QWidget& window)
{
    if (g_quitPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_quitPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char bytes[16];
        while (read(g_quitPipe[0], bytes, sizeof bytes) > 0) { }
        // A menu or the About box runs a loop of its own inside the
        // window's: close those first, or the window's loop cannot end.
        for (int i = 0; i < 8 && QApplication::activePopupWidget() != nullptr; ++i)
            QApplication::activePopupWidget()->close();
        for (int i = 0; i < 8; ++i) {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || modal == &window)
                break;
            modal->close();
        }
        window.close();
    });
}
