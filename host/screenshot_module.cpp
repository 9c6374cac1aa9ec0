// brellix_screenshot.so: the panel area drawn by the window's own code
// (RenderLcdArea) on Qt's offscreen platform, or the module look's image the
// runner drew, encoded or compared as PNG.
// brellix-run opens it on its first screenshot; nothing else loads Qt.
#include "scenario/screenshot_module.h"

#include <QBuffer>
#include <QByteArray>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "lcd_area.h"
#include "scenario/cell_text.h"

namespace {

bool g_decodingGolden = false;

/* Qt's chatter (a missing XDG_RUNTIME_DIR on every CI machine, say) would
   land among the scenario results; only what stops Qt is worth a line, and
   what Qt says about a golden image while decoding it. */
void QuietMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    (void)context;
    if (type == QtCriticalMsg || type == QtFatalMsg || g_decodingGolden) {
        std::fflush(stdout); /* keep the two streams in the order things happened */
        std::fprintf(
            stderr, "%s: Qt: %s\n", program_invocation_short_name, OneLine(message.toUtf8().toStdString()).c_str());
    }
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

/* The message into error, cut if it must be on a character's boundary. */
int Report(int result, char* error, size_t errorSize, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    auto size = static_cast<size_t>(utf8.size());
    if (size >= errorSize) {
        size = errorSize - 1;
        while (size > 0 && (static_cast<uint8_t>(utf8[static_cast<qsizetype>(size)]) & 0xC0) == 0x80)
            --size;
    }
    std::memcpy(error, utf8.constData(), size);
    error[size] = '\0';
    return result;
}

/* Without its font the panel draws with a stand-in or as empty boxes, and
   every comparison would fail for the machine's sake, not the menu's. */
bool Render(const uint8_t* cells, QImage& image, char* error, size_t errorSize)
{
    EnsureApplication();
    if (!LcdCellFontInstalled()) {
        Report(SHOT_ERROR, error, errorSize,
            QStringLiteral("cannot draw the panel: its font DejaVu Sans Mono is not installed "
                           "(Debian package fonts-dejavu-core); this is the machine, not the menu"));
        return false;
    }
    uint8_t text[32];
    std::memcpy(text, cells, sizeof text);
    image = RenderLcdArea(text);
    return true;
}

bool HandOver(const QImage& image, ShotPngFn png, void* context)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return false;
    png(context, bytes.constData(), static_cast<size_t>(bytes.size()));
    return true;
}

QString SizeText(const QImage& image)
{
    return QStringLiteral("%1x%2").arg(image.width()).arg(image.height());
}

/* Both images ARGB32 and of one size: alpha counts like any channel. */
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

/* drawn against the golden PNG, as both compare functions do. */
int CompareWithGolden(const QImage& drawn, const char* golden, size_t goldenSize, const char* goldenName,
    ShotPngFn actual, void* context, char* error, size_t errorSize)
{
    const QString name = QString::fromLocal8Bit(goldenName);
    QImage expected;
    g_decodingGolden = true;
    const bool decoded = goldenSize <= static_cast<size_t>(INT_MAX)
        && expected.loadFromData(reinterpret_cast<const uchar*>(golden), static_cast<int>(goldenSize), "PNG");
    g_decodingGolden = false;
    if (!decoded)
        return Report(SHOT_ERROR, error, errorSize, QStringLiteral("cannot read %1 as a PNG image").arg(name));
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage seen = drawn.convertToFormat(QImage::Format_ARGB32);
    QString difference;
    if (expected.size() != seen.size()) {
        difference = QStringLiteral("the image is %1, %2 is %3").arg(SizeText(seen), name, SizeText(expected));
    } else {
        const qint64 differing = DifferingPixels(seen, expected);
        if (differing == 0)
            return SHOT_DONE;
        difference = QStringLiteral("%1 of %2 pixels differ from %3")
                         .arg(differing)
                         .arg(static_cast<qint64>(seen.width()) * seen.height())
                         .arg(name);
    }
    if (!HandOver(drawn, actual, context))
        return Report(SHOT_ERROR, error, errorSize, difference + QStringLiteral("; cannot encode the actual image"));
    return Report(SHOT_DIFFERS, error, errorSize, difference);
}

/* The module look's image as Qt's, copied: the caller keeps its pixels. */
QImage ArgbImage(const uint32_t* pixels, int width, int height)
{
    return QImage(
        reinterpret_cast<const uchar*>(pixels), width, height, static_cast<qsizetype>(width) * 4, QImage::Format_ARGB32)
        .copy();
}

} // namespace

extern "C" int BrellixShotDraw(const uint8_t* cells, ShotPngFn png, void* context, char* error, size_t errorSize)
{
    QImage image;
    if (!Render(cells, image, error, errorSize))
        return SHOT_ERROR;
    if (!HandOver(image, png, context))
        return Report(SHOT_ERROR, error, errorSize, QStringLiteral("cannot encode the panel as PNG"));
    return SHOT_DONE;
}

extern "C" int BrellixShotCompare(const uint8_t* cells, const char* golden, size_t goldenSize, const char* goldenName,
    ShotPngFn actual, void* context, char* error, size_t errorSize)
{
    QImage drawn;
    if (!Render(cells, drawn, error, errorSize))
        return SHOT_ERROR;
    return CompareWithGolden(drawn, golden, goldenSize, goldenName, actual, context, error, errorSize);
}

extern "C" int BrellixShotEncodeArgb(
    const uint32_t* pixels, int width, int height, ShotPngFn png, void* context, char* error, size_t errorSize)
{
    EnsureApplication();
    if (!HandOver(ArgbImage(pixels, width, height), png, context))
        return Report(SHOT_ERROR, error, errorSize, QStringLiteral("cannot encode the panel as PNG"));
    return SHOT_DONE;
}

extern "C" int BrellixShotCompareArgb(const uint32_t* pixels, int width, int height, const char* golden,
    size_t goldenSize, const char* goldenName, ShotPngFn actual, void* context, char* error, size_t errorSize)
{
    EnsureApplication();
    return CompareWithGolden(
        ArgbImage(pixels, width, height), golden, goldenSize, goldenName, actual, context, error, errorSize);
}
