// brellix_screenshot.so: the panel area drawn by the window's own code
// (RenderLcdArea) on Qt's offscreen platform, saved or compared as PNG.
// brellix-run opens it on its first screenshot; nothing else loads Qt.
#include "screenshot_module.h"

#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cstdio>
#include <cstring>

#include "lcd_area.h"

namespace {

/* Qt's chatter (a missing XDG_RUNTIME_DIR on every CI machine, say) would
   land among the scenario results; only what stops Qt is worth a line. */
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    (void)context;
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "brellix-run: Qt: %s\n", message.toLocal8Bit().constData());
}

/* The application Qt's fonts need, made once. Offscreen whatever the
   session offers: a screenshot must not depend on a display, and the same
   platform drew the golden images. */
void EnsureApplication()
{
    if (QGuiApplication::instance() != nullptr)
        return;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(QuietMessages);
    static int argc = 1;
    static char name[] = "brellix-run";
    static char* argv[] = {name, nullptr};
    static QGuiApplication application(argc, argv);
}

QImage Render(const uint8_t* cells)
{
    EnsureApplication();
    uint8_t text[32];
    std::memcpy(text, cells, sizeof text);
    return RenderLcdArea(text);
}

int Report(int result, char* error, size_t errorSize, const QString& text)
{
    std::snprintf(error, errorSize, "%s", text.toUtf8().constData());
    return result;
}

QString SizeText(const QImage& image)
{
    return QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
}

/* Both images RGB32 and of one size. */
qint64 DifferingPixels(const QImage& actual, const QImage& golden)
{
    qint64 differing = 0;
    for (int y = 0; y < actual.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* g = reinterpret_cast<const QRgb*>(golden.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x)
            differing += a[x] != g[x] ? 1 : 0;
    }
    return differing;
}

} // namespace

extern "C" int BrellixShotSave(const uint8_t* cells, const char* path, char* error, size_t errorSize)
{
    if (!Render(cells).save(QString::fromLocal8Bit(path), "PNG"))
        return Report(
            SHOT_ERROR, error, errorSize, QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(path)));
    return SHOT_DONE;
}

extern "C" int BrellixShotCompare(
    const uint8_t* cells, const char* golden, const char* actualPath, char* error, size_t errorSize)
{
    const QString goldenPath = QString::fromLocal8Bit(golden);
    const QString actualFile = QString::fromLocal8Bit(actualPath);
    QImage expected;
    if (!expected.load(goldenPath, "PNG"))
        return Report(SHOT_ERROR, error, errorSize, QStringLiteral("cannot read %1 as a PNG image").arg(goldenPath));
    const QImage actual = Render(cells);
    expected = expected.convertToFormat(actual.format());
    QString difference;
    if (expected.size() != actual.size()) {
        difference = QStringLiteral("the image is %1, %2 is %3").arg(SizeText(actual), goldenPath, SizeText(expected));
    } else {
        const qint64 differing = DifferingPixels(actual, expected);
        if (differing == 0)
            return SHOT_DONE;
        difference = QStringLiteral("%1 of %2 pixels differ from %3")
                         .arg(differing)
                         .arg(static_cast<qint64>(actual.width()) * actual.height())
                         .arg(goldenPath);
    }
    if (!actual.save(actualFile, "PNG"))
        return Report(SHOT_DIFFERS, error, errorSize, difference + QStringLiteral("; cannot write %1").arg(actualFile));
    return Report(
        SHOT_DIFFERS, error, errorSize, difference + QStringLiteral("; the actual image is %1").arg(actualFile));
}
