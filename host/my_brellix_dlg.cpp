// Main window: layout, key buttons, blink clock, painting, context menu.
#include "my_brellix_dlg.h"

#include <QAction>
#include <QClipboard>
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
#include "key_labels.h"
#include "lcd_area.h"
#include "menu/menu_node.h"
#include "my_brellix_app.h"
#include "port/key_names.h"
#include "port/pool_warning.h"
#include "port/power_on.h"
#include "scenario/cell_text.h"

namespace {

struct KeyButton {
    const char* objectName;
    uint8_t key; /* in PAD_KEYS (its code, and its name as scenarios spell it) and g_keyLabels */
    QRect rect;
    Qt::Key shortcut; /* main keyboard and keypad alike */
};

static_assert(PAD_KEY_COUNT == KEY_LABEL_COUNT && PAD_KEYS[KEY_LABEL_PLUS].code == KEY_PLUS
        && PAD_KEYS[KEY_LABEL_MINUS].code == KEY_MINUS && PAD_KEYS[KEY_LABEL_SWITCH].code == KEY_SWITCH
        && PAD_KEYS[KEY_LABEL_OK].code == KEY_OK && PAD_KEYS[KEY_LABEL_CANCEL].code == KEY_CANCEL,
    "the labels follow PAD_KEYS");

/* Template order, which is also the tab order. Shortcuts leave Tab, Enter,
   Space, Escape and the arrows to the dialog; the letters are the initials
   of the English names that tooltips show. */
const KeyButton kKeyButtons[] = {
    {"keyPlus", KEY_LABEL_PLUS, DluRect(16, 90, 28, 19), Qt::Key_Plus},
    {"keyMinus", KEY_LABEL_MINUS, DluRect(16, 128, 28, 19), Qt::Key_Minus},
    {"keySwitch", KEY_LABEL_SWITCH, DluRect(62, 109, 28, 19), Qt::Key_S},
    {"keyOk", KEY_LABEL_OK, DluRect(101, 109, 28, 19), Qt::Key_O},
    {"keyCancel", KEY_LABEL_CANCEL, DluRect(140, 109, 28, 19), Qt::Key_C},
};

} // namespace

CMyBrellixDlg::CMyBrellixDlg(QWidget* parent, const PanelLookChoice& look, bool chip)
    : QDialog(parent,
        Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowCloseButtonHint)
    , LcdPanel{}
    , m_hIcon(BrellixIcon())
    , m_chip(chip)
{
    m_drawCell = &CMyBrellixDlg::DrawCell;
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(CMyBrellixApp::FirmwareCaption());
    /* The module's glass is wider than the classic frame: the window grows
       around it and the keys move along to stay centred below it. */
    int keyShift = 0;
    int keyDrop = 0; /* a glass taller than the 16x2's pushes the keys down */
    if (look.look == LCD_LOOK_MODULE) {
        const int margin = LcdAreaRect().top();
        const int glassWidth = LcdLookWidthOf(look.display);
        const int width = qMax(DluToPixelsX(185), glassWidth + 2 * margin);
        keyShift = (width - DluToPixelsX(185)) / 2;
        keyDrop = LcdLookHeightOf(look.display) - LCD_LOOK_HEIGHT;
        m_glass = new CModuleGlass(look, this);
        m_glass->move((width - glassWidth) / 2, margin);
        setFixedSize(width, DluToPixelsY(165) + keyDrop);
    } else {
        setFixedSize(DluToPixelsX(185), DluToPixelsY(165));
    }
    CenterWindow(*this, screen()->availableGeometry());

    QPushButton* first = nullptr;
    for (const KeyButton& key : kKeyButtons) {
        auto* button = new QPushButton(QString::fromUtf8(g_keyLabels[key.key]), this);
        button->setObjectName(QLatin1String(key.objectName));
        button->setGeometry(key.rect.translated(keyShift, keyDrop));
        const QString hint = QStringLiteral("%1 (shortcut %2)")
                                 .arg(QLatin1String(PAD_KEYS[key.key].name), QKeySequence(key.shortcut).toString());
        button->setToolTip(hint);
        button->setAccessibleName(hint);
        // Not a default button, but Enter presses whichever has the focus.
        button->setAutoDefault(true);
        button->installEventFilter(this);
        const uint8_t code = PAD_KEYS[key.key].code;
        if (m_chip) { /* held for as long as the button is down */
            connect(button, &QPushButton::pressed, this, [this, code] { emit keyDown(code); });
            connect(button, &QPushButton::released, this, [this, code] { emit keyUp(code); });
        } else {
            connect(button, &QPushButton::clicked, this, [this, code] { OnKey(code); });
        }
        if (first == nullptr)
            first = button;
        m_padButtons << button;
    }
    first->setFocus();
    AddWorkbenchActions();
    OnInitDialog();
}

void CMyBrellixDlg::AddWorkbenchActions()
{
    // Window-wide shortcuts; the context menu lists these actions after About.
    m_pauseAction = new QAction(QStringLiteral("Pause the clock"), this);
    m_pauseAction->setCheckable(true);
    m_pauseAction->setShortcut(Qt::Key_P);
    connect(m_pauseAction, &QAction::toggled, this, &CMyBrellixDlg::PauseClock);
    m_stepAction = new QAction(QStringLiteral("One tick"), this);
    m_stepAction->setShortcut(Qt::Key_T);
    m_stepAction->setEnabled(false); /* only while paused */
    connect(m_stepAction, &QAction::triggered, this, &CMyBrellixDlg::StepClock);
    auto* copy = new QAction(QStringLiteral("Copy the panel as expect-lcd"), this);
    copy->setShortcut(QKeySequence::Copy);
    connect(copy, &QAction::triggered, this,
        [this] { QGuiApplication::clipboard()->setText(PanelStep() + QLatin1Char('\n')); });
    addActions({m_pauseAction, m_stepAction, copy});
}

CMyBrellixDlg::~CMyBrellixDlg()
{
    // The device side must never write through a pointer to a dead window.
    if (g_pLcdDlg == this)
        g_pLcdDlg = nullptr;
}

const LcdPanel& CMyBrellixDlg::Panel() const
{
    if (m_glass != nullptr)
        return m_glass->Panel();
    return *this;
}

void CMyBrellixDlg::OnInitDialog()
{
    setWindowIcon(m_hIcon);
    if (m_chip) { /* the chip keeps its own time and draws through its host */
        m_pauseAction->setEnabled(false);
        m_pauseAction->setVisible(false);
        m_stepAction->setVisible(false);
        m_clockExternal = true;
        return;
    }
    const QString program = QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1);
    WarnFirmwareMistakes(qPrintable(program), stderr);
    /* drawn while hidden: the first paint shows it */
    DevicePowerOn(m_glass != nullptr ? static_cast<LcdPanel*>(&m_glass->Panel()) : this);
    WarnPoolShortfall(qPrintable(program), stderr);
    setBlinkInterval(300);
}

void CMyBrellixDlg::setBlinkInterval(int msec)
{
    m_blinkInterval = msec;
    RunOwnClock();
}

void CMyBrellixDlg::RunOwnClock()
{
    if (m_clockExternal || IsClockPaused())
        m_blinkTimer.stop();
    else
        m_blinkTimer.start(m_blinkInterval, Qt::PreciseTimer, this);
}

void CMyBrellixDlg::PauseClock(bool paused)
{
    {
        const QSignalBlocker quiet(m_pauseAction); /* a call from code keeps the entry true */
        m_pauseAction->setChecked(paused);
    }
    m_stepAction->setEnabled(paused);
    RunOwnClock();
    emit clockPaused(paused);
}

bool CMyBrellixDlg::IsClockPaused() const
{
    return m_pauseAction->isChecked();
}

void CMyBrellixDlg::StepClock()
{
    if (!IsClockPaused())
        return;
    if (m_clockExternal)
        emit clockStepped();
    else
        OnBlinkTick();
}

void CMyBrellixDlg::SetClockExternal(bool external)
{
    m_clockExternal = external;
    RunOwnClock();
}

QString CMyBrellixDlg::PanelStep() const
{
    if (m_chip && m_glass != nullptr) { /* a chip's module, of its own size */
        const LcdGeometry& display = m_glass->Display();
        std::string cells = m_glass->ChipCells();
        cells.resize(LcdGeometryCells(display), ' ');
        return QStringLiteral("- ") + QString::fromStdString(ExpectLcdStep(cells, display.cols));
    }
    return QStringLiteral("- ")
        + QString::fromStdString(ExpectLcdStep({reinterpret_cast<const char*>(Panel().m_lcdText), LCD_CELLS}));
}

void CMyBrellixDlg::ShowChipControls(QWidget* controls)
{
    qDeleteAll(m_padButtons); /* the wiring's own keys replace the engine's */
    m_padButtons.clear();
    const int margin = LcdAreaRect().top();
    const QRect panel = m_glass != nullptr ? m_glass->geometry() : LcdAreaRect();
    const QSize wanted = controls->sizeHint();
    const int width = qMax(qMax(DluToPixelsX(185), panel.width() + 2 * margin), wanted.width() + 2 * margin);
    const int top = panel.bottom() + 1 + margin;
    setFixedSize(width, top + wanted.height() + margin);
    if (m_glass != nullptr)
        m_glass->move((width - panel.width()) / 2, panel.top());
    controls->setGeometry(margin, top, width - 2 * margin, wanted.height());
    controls->show();
    CenterWindow(*this, screen()->availableGeometry());
    for (QWidget* part : controls->findChildren<QWidget*>()) /* in the order they were made */
        if (part->focusPolicy() & Qt::TabFocus) {
            part->setFocus();
            break;
        }
}

void CMyBrellixDlg::DrawCell(LcdPanel* panel, uint8_t col, uint8_t row, uint8_t ch)
{
    auto* self = static_cast<CMyBrellixDlg*>(panel);
    row &= 1;
    self->m_drawing = DrawingCell{col, row, ch};
    self->repaint(LcdCellRect(col, row));
    self->m_drawing.reset();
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
    if (m_chip) {
        emit keyDown(code);
        emit keyUp(code);
        return;
    }
    DeviceKey(code);
    emit keyPressed(code);
}

void CMyBrellixDlg::OnBlinkTick()
{
    emit ticked(DeviceTick());
}

void CMyBrellixDlg::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    if (m_drawing && event->region() == QRegion(LcdCellRect(m_drawing->col, m_drawing->row))) {
        // One cell drawn: over what the window shows, so a code 0 leaves
        // the cell's old pixels, as the device does.
        DrawLcdCell(painter, m_drawing->col, m_drawing->row, m_drawing->ch);
        return;
    }
    // The window paints opaquely (no erase behind our back), so the
    // dialog's own background comes first, then the frame and the cells.
    painter.fillRect(event->rect(), palette().window());
    if (m_glass != nullptr)
        return; /* the glass paints itself */
    DrawLcdFrame(painter);
    DrawLcdCells(painter, m_lcdText, event->rect());
}

void CMyBrellixDlg::timerEvent(QTimerEvent* event)
{
    OnBlinkTick();
    QDialog::timerEvent(event);
}

void CMyBrellixDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* about = menu.addAction(QStringLiteral("关于 Brellix(&A)..."), this, &CMyBrellixDlg::OnAbout);
    menu.addSeparator();
    menu.addActions(actions());
    if (event->reason() == QContextMenuEvent::Keyboard) {
        // Opened from the keyboard, Enter must have an entry to act on.
        connect(&menu, &QMenu::aboutToShow, &menu, [&menu, about] { menu.setActiveAction(about); });
    }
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
    if (KeyShortcut(event, true))
        return;
    QDialog::keyPressEvent(event);
}

void CMyBrellixDlg::keyReleaseEvent(QKeyEvent* event)
{
    if (KeyShortcut(event, false))
        return;
    QDialog::keyReleaseEvent(event);
}

bool CMyBrellixDlg::KeyShortcut(const QKeyEvent* event, bool down)
{
    // Shift is how "+" is typed on many keyboards; the keypad counts as the
    // main keyboard. A held key is one press, as a held mouse button is.
    const Qt::KeyboardModifiers extra = event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    const bool shifted = event->modifiers().testFlag(Qt::ShiftModifier);
    for (const KeyButton& key : kKeyButtons) {
        if (event->key() != key.shortcut || extra != Qt::NoModifier || (shifted && key.shortcut != Qt::Key_Plus))
            continue;
        if (event->isAutoRepeat())
            return true;
        const uint8_t code = PAD_KEYS[key.key].code;
        if (m_chip)
            emit(down ? keyDown(code) : keyUp(code)); /* held while the key is */
        else if (down)
            OnKey(code);
        return true;
    }
    return false;
}

void CMyBrellixDlg::OnAbout()
{
    CAboutDlg about(this);
    about.exec();
}
