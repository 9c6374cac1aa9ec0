// About box, laid out in dialog units like the main window. It names the
// firmware the window runs, never the demonstration, unless it runs that.
#include "about_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "brellix_icon.h"
#include "center_window.h"
#include "dialog_units.h"
#include "key_labels.h"
#include "my_brellix_app.h"

namespace {

QLabel* TextLine(const QString& text, const QRect& rect, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop); /* where a static text control draws */
    label->setGeometry(rect);
    return label;
}

/* "Velquor 2.0 版": the caption, then the firmware's version if it has one. */
QString ProductLine()
{
    const QString version = CMyBrellixApp::FirmwareVersion();
    const QString caption = CMyBrellixApp::FirmwareCaption();
    return version.isEmpty() ? caption : QStringLiteral("%1 %2 版").arg(caption, version);
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("关于 Brellix"));
    setFixedSize(DluToPixelsX(235), DluToPixelsY(55));
    if (parent != nullptr)
        CenterWindow(*this, parent->window()->frameGeometry());

    // An icon control takes the icon's own size at its top-left corner.
    auto* icon = new QLabel(this);
    icon->setPixmap(BrellixIconPixmap());
    icon->setGeometry(DluToPixelsX(11), DluToPixelsY(17), 32, 32);

    TextLine(ProductLine(), DluRect(40, 10, 119, 8), this);
    TextLine(QStringLiteral("16×2 字符液晶面板与五键键盘的模拟器"), DluRect(40, 25, 150, 8), this);
    TextLine(QStringLiteral("Brellix " BRELLIX_VERSION), DluRect(40, 40, 150, 8), this);

    auto* ok = new QPushButton(QString::fromUtf8(g_keyLabels[KEY_LABEL_OK]), this);
    ok->setObjectName(QStringLiteral("aboutOk"));
    ok->setGeometry(DluRect(178, 7, 50, 14));
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
