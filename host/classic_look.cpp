// Classic palette and dialog font.
#include "classic_look.h"

#include <QColor>
#include <QFontInfo>
#include <QStringList>

QPalette ClassicPalette()
{
    const QColor face(212, 208, 200);
    const QColor shadow(128, 128, 128);
    QPalette palette(Qt::black, face, Qt::white, shadow, QColor(160, 160, 160), Qt::black, Qt::white, Qt::white, face);
    palette.setColor(QPalette::Midlight, face);
    palette.setColor(QPalette::Shadow, QColor(64, 64, 64));
    palette.setColor(QPalette::Highlight, QColor(10, 36, 106));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(255, 255, 225));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        palette.setColor(QPalette::Disabled, role, shadow);
    return palette;
}

QFont DialogFont()
{
    QFont font;
    // Qt takes the first family that is installed; the Song faces come
    // first because the dialogs were laid out for one.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("NSimSun"), QStringLiteral("Noto Serif CJK SC"),
        QStringLiteral("Source Han Serif SC"), QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL SungtiL GB"),
        QStringLiteral("WenQuanYi Zen Hei Sharp")});
    // Pixels, not points: the layout is fixed in pixels too, and both scale
    // together on a high-DPI screen.
    font.setPixelSize(12);
    return font;
}

bool DialogFontInstalled()
{
    const QFont font = DialogFont();
    return font.families().contains(QFontInfo(font).family());
}
