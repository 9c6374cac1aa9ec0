// The panel area rendered without a window, as a headless program does it:
// only a QGuiApplication, no device-side state.
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QTest>

#include "lcd_area.h"

namespace {

struct Text {
    uint8_t bytes[32];
    explicit Text(uint8_t fill)
    {
        for (uint8_t& b : bytes)
            b = fill;
    }
};

QImage Cell(const QImage& area, uint8_t col, uint8_t row)
{
    return area.copy(LcdCellRect(col, row).translated(-LcdAreaRect().topLeft()));
}

} // namespace

class LcdAreaTest : public QObject {
    Q_OBJECT

private slots:
    void rendersTheFramedPanelAtScaleOne()
    {
        QVERIFY(qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr);
        const QImage image = RenderLcdArea(Text(' ').bytes);
        QCOMPARE(image.size(), QSize(179, 53));
        QCOMPARE(image.devicePixelRatio(), 1.0);
        QCOMPARE(image.pixelColor(0, 0), QColor(128, 128, 128)); /* frame */
        QCOMPARE(image.pixelColor(1, 1), QColor(212, 208, 200)); /* dialog face */
        QCOMPARE(image.pixelColor(57 - 47, 40 - 32), QColor(120, 200, 120));
        QCOMPARE(QFontInfo(LcdCellFont()).family(), QStringLiteral("DejaVu Sans Mono"));
    }

    // What a code draws: only the box where the code page has no
    // character, the Windows-1252 character elsewhere, nothing for 0.
    void codePage_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("drawsAs");
        QTest::newRow("0x00 nothing") << 0x00 << QString();
        QTest::newRow("0x01 box") << 0x01 << QStringLiteral(" ");
        QTest::newRow("0x1F box") << 0x1F << QStringLiteral(" ");
        QTest::newRow("0x41") << 0x41 << QStringLiteral("A");
        QTest::newRow("0x7F box") << 0x7F << QStringLiteral(" ");
        QTest::newRow("0x80 euro") << 0x80 << QStringLiteral("€");
        QTest::newRow("0x81 box") << 0x81 << QStringLiteral(" ");
        QTest::newRow("0x9F") << 0x9F << QStringLiteral("Ÿ");
        QTest::newRow("0xAD hyphen") << 0xAD << QStringLiteral("‐");
        QTest::newRow("0xE9") << 0xE9 << QStringLiteral("é");
    }
    void codePage()
    {
        QFETCH(int, code);
        QFETCH(QString, drawsAs);
        Text text(' ');
        text.bytes[5] = uint8_t(code);
        const QImage cell = Cell(RenderLcdArea(text.bytes), 5, 0);
        // The reference: the same character drawn by hand on a green box.
        QImage expected(cell.size(), QImage::Format_RGB32);
        expected.fill(drawsAs.isNull() ? QColor(212, 208, 200) : QColor(120, 200, 120));
        if (!drawsAs.isNull()) {
            QPainter painter(&expected);
            painter.setFont(LcdCellFont());
            painter.drawText(0, QFontMetrics(LcdCellFont()).ascent(), drawsAs);
        }
        QCOMPARE(cell, expected);
        if (!drawsAs.trimmed().isEmpty())
            QVERIFY(cell != Cell(RenderLcdArea(Text(' ').bytes), 5, 0));
    }
};

QTEST_MAIN(LcdAreaTest)
#include "lcd_area_test.moc"
