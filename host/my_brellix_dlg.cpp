// Main window: layout, key buttons, blink clock, painting, context menu.
#include "my_brellix_dlg.h"

#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

#include "about_dlg.h"
#include "brellix_icon.h"
#include "center_window.h"
#include "dialog_units.h"
#include "lcd_area.h"
#include "menu/menu_node.h"
#include "pool_warning.h"
#include "power_on.h"

uint8_t g_blinkPhase = 0;

namespace {

struct KeyButton {
    const char* objectName;
    const char* text;
    QRect rect;
    uint8_t code;
};

/* Template order, which is also the tab order. */
const KeyButton kKeyButtons[] = {
    {"keyPlus", "+", DluRect(16, 90, 28, 19), KEY_PLUS},
    {"keyMinus", "-", DluRect(16, 128, 28, 19), KEY_MINUS},
    {"keySwitch", "切换", DluRect(62, 109, 28, 19), KEY_SWITCH},
    {"keyOk", "确定", DluRect(101, 109, 28, 19), KEY_OK},
    {"keyCancel", "取消", DluRect(140, 109, 28, 19), KEY_CANCEL},
};

} // namespace

CMyBrellixDlg::CMyBrellixDlg(QWidget* parent)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , LcdPanel{}
    , m_hIcon(BrellixIcon())
{
    m_drawCell = &CMyBrellixDlg::DrawCell;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(QGuiApplication::applicationDisplayName()); /* the firmware's caption */
    setFixedSize(DluToPixelsX(185), DluToPixelsY(165));
    CenterWindow(*this, screen()->availableGeometry());

    QPushButton* first = nullptr;
    for (const KeyButton& key : kKeyButtons) {
        auto* button = new QPushButton(QString::fromUtf8(key.text), this);
        button->setObjectName(QLatin1String(key.objectName));
        button->setGeometry(key.rect);
        // Not a default button, but Enter presses whichever has the focus.
        button->setAutoDefault(true);
        button->installEventFilter(this);
        const uint8_t code = key.code;
        connect(button, &QPushButton::clicked, this, [this, code] { OnKey(code); });
        if (first == nullptr)
            first = button;
    }
    first->setFocus();
    OnInitDialog();
}

CMyBrellixDlg::~CMyBrellixDlg()
{
    // The device side must never write through a pointer to a dead window.
    if (g_pLcdDlg == this)
        g_pLcdDlg = nullptr;
}

void CMyBrellixDlg::OnInitDialog()
{
    setWindowIcon(m_hIcon);
    DevicePowerOn(this); /* drawn while hidden: the first paint shows it */
    WarnPoolShortfall(qPrintable(QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1)), stderr);
    setBlinkInterval(300);
}

void CMyBrellixDlg::setBlinkInterval(int msec)
{
    m_blinkTimer.start(msec, Qt::PreciseTimer, this);
}

void CMyBrellixDlg::DrawCell(LcdPanel* panel, uint8_t col, uint8_t row, uint8_t ch)
{
    (void)ch; /* SetLcdChar has stored it; the paint reads m_lcdText */
    auto* self = static_cast<CMyBrellixDlg*>(panel);
    self->m_drawingCell = (row & 1) * LCD_COLS + col;
    self->repaint(LcdCellRect(col, row));
    self->m_drawingCell = -1;
}

bool CMyBrellixDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The focused button acts as the default and keeps that look while the
    // window is inactive (under the About box, say). Left alone, QDialog
    // would hand the default look to the button after the first one.
    if (event->type() == QEvent::FocusIn) {
        if (auto* button = qobject_cast<QPushButton*>(watched))
            button->setDefault(true);
    }
    return QDialog::eventFilter(watched, event);
}

void CMyBrellixDlg::OnKey(uint8_t code)
{
    MenuDispatch(MENU_EVENT_KEY, &code);
}

void CMyBrellixDlg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_drawingCell >= 0) {
        const auto col = static_cast<uint8_t>(m_drawingCell % LCD_COLS);
        const auto row = static_cast<uint8_t>(m_drawingCell / LCD_COLS);
        if (event->region() == QRegion(LcdCellRect(col, row))) {
            // One cell written: drawn over what the window shows, so a
            // code 0 leaves the cell's old pixels, as the device does.
            DrawLcdCell(painter, col, row, m_lcdText[m_drawingCell]);
            return;
        }
    }
    // The window paints opaquely (no erase behind our back), so the
    // dialog's own background comes first, then the frame and the cells.
    painter.fillRect(event->rect(), palette().window());
    DrawLcdFrame(painter);
    DrawLcdCells(painter, m_lcdText, event->rect());
}

void CMyBrellixDlg::timerEvent(QTimerEvent* event)
{
    MenuDispatch(MENU_EVENT_BLINK, &g_blinkPhase);
    g_blinkPhase = g_blinkPhase == 0 ? 1 : 0;
    QDialog::timerEvent(event);
}

void CMyBrellixDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addAction(QStringLiteral("关于 Brellix(&A)..."), this, &CMyBrellixDlg::OnAbout);
    menu.exec(event->globalPos());
}

void CMyBrellixDlg::keyPressEvent(QKeyEvent* event)
{
    // The keyboard's ways to a context menu, which Qt leaves to the widget.
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    if (menuKey || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        const QPoint at = focusWidget() != nullptr ? focusWidget()->geometry().center() : rect().center();
        QContextMenuEvent menuEvent(QContextMenuEvent::Keyboard, at, mapToGlobal(at));
        contextMenuEvent(&menuEvent);
        return;
    }
    QDialog::keyPressEvent(event);
}

void CMyBrellixDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}
