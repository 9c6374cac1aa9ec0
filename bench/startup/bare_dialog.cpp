// The baseline: a bare Qt 6 dialog of Brellix's size with five buttons of the
// same sizes and labels, and nothing else (default style, font and palette).
// Built a second time with BARE_DIALOG_FONT, it takes Brellix's dialog font,
// which separates what that font costs from what the rest of Brellix costs.
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#ifdef BARE_DIALOG_FONT
#include "classic_look.h"
#endif

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
#ifdef BARE_DIALOG_FONT
    QApplication::setFont(DialogFont());
#endif
    QDialog dialog;
    dialog.setFixedSize(278, 248);
    const struct {
        const char* text;
        QRect rect;
    } buttons[] = {
        {"+", QRect(24, 135, 42, 29)},
        {"-", QRect(24, 192, 42, 29)},
        {"切换", QRect(93, 164, 42, 29)},
        {"确定", QRect(152, 164, 42, 29)},
        {"取消", QRect(210, 164, 42, 29)},
    };
    for (const auto& b : buttons)
        (new QPushButton(QString::fromUtf8(b.text), &dialog))->setGeometry(b.rect);
    return dialog.exec();
}
