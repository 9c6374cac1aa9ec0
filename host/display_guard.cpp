// The display guard: a message handler in place while the platform starts.
#include "display_guard.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

// A message kept for replay. The category is copied into a QByteArray because the context's
// pointer need not outlive the handler call.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

const char* g_program = "brellix";
QtMessageHandler g_previousHandler = nullptr;
// Non-null only between arming and disarming. HoldMessage appends without a check, so the list
// must exist before the handler is installed.
QList<HeldMessage>* g_held = nullptr;

bool IsSet(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

[[noreturn]] void ExplainAndExit()
{
    const char* name = std::getenv("QT_QPA_PLATFORM");
    QByteArray reason;
    // The first variable that is set and not empty gives the reason. With QT_QPA_PLATFORM=xcb and
    // DISPLAY=:5 the sentence names xcb, since an explicit platform overrides Qt's own choice.
    if (IsSet("QT_QPA_PLATFORM"))
        reason = QByteArray("cannot start Qt's platform \"") + name + '"';
    else if (IsSet("DISPLAY"))
        reason = QByteArray("cannot open the display \"") + std::getenv("DISPLAY") + '"';
    else if (IsSet("WAYLAND_DISPLAY"))
        reason = QByteArray("cannot open the Wayland display \"") + std::getenv("WAYLAND_DISPLAY") + '"';
    else
        reason = "has no display to open its window on (DISPLAY is not set)";
    std::fprintf(stderr,
        "%s %s; run it in a desktop session, or without a screen as "
        "\"xvfb-run %s\" (Debian package xvfb).\n",
        program_invocation_short_name, reason.constData(), g_program);
    // _Exit runs no atexit handlers or static destructors, which would otherwise meet a
    // half-constructed QApplication.
    std::_Exit(1);
}

void HoldMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Qt aborts the program once a handler returns from a fatal message, so the sentence has to be
    // printed from in here.
    if (type == QtFatalMsg)
        ExplainAndExit();
    g_held->append({type, QByteArray(context.category), text});
}

} // namespace

void ArmDisplayGuard(const char* program)
{
    g_program = program;
    g_held = new QList<HeldMessage>;
    g_previousHandler = qInstallMessageHandler(HoldMessage);
}

void DisarmDisplayGuard()
{
    /* Some platforms start without any screen (linuxfb with no framebuffer):
       a window there has nowhere to go, and Qt's widgets assume a screen. */
    if (QGuiApplication::primaryScreen() == nullptr)
        ExplainAndExit();
    qInstallMessageHandler(g_previousHandler);
    for (const HeldMessage& message : *g_held) {
        // File, line and function were not kept, so the replayed context carries the category
        // alone.
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        if (g_previousHandler != nullptr)
            g_previousHandler(message.type, context, message.text);
    }
    delete g_held;
    g_held = nullptr;
}
