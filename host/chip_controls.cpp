// The wiring's parts as widgets, laid out in rows under the glass: keys and
// the LED, then the knobs, keypads and sliders, then the serial pane.
#include "chip_controls.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

#include "chip_clock.h"
#include "dialog_units.h"
#include "encoder_knob.h"

namespace {

constexpr int SERIAL_LINES_KEPT = 500;    /* the pane's scroll-back: a chatty firmware must not fill memory, */
constexpr int SERIAL_CHARS_KEPT = 100000; /* nor one that never ends a line */
constexpr int MV_STEP = 10;               /* a slider's step */

/* The keypad shield's five keys by the words on them, in the order the
   shield has them from left to right. */
const char* const SHIELD_KEYS[] = {"select", "left", "up", "down", "right"};
constexpr int SHIELD_KEY_COUNT = 5;

/* D13's LED: a small lamp, red while the pin is driven high. Its "lit"
   property says so to a test. */
class BoardLed : public QWidget {
public:
    BoardLed(const char* pin, QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("led-d13"));
        setProperty("lit", false);
        setToolTip(QStringLiteral("The LED on D13 (%1): lit while the pin is driven high").arg(QLatin1String(pin)));
        setAccessibleName(toolTip());
        setFixedSize(fontMetrics().horizontalAdvance(QStringLiteral("D13")) + 20, fontMetrics().height() + 4);
    }

    void Light(bool lit)
    {
        setProperty("lit", lit);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool lit = property("lit").toBool();
        const int d = height() - 6;
        painter.setPen(QPen(palette().shadow().color(), 1));
        painter.setBrush(lit ? QColor(255, 40, 30) : QColor(110, 40, 36));
        painter.drawEllipse(QRectF(2, 3, d, d));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(palette().windowText().color());
        painter.drawText(
            QRect(d + 6, 0, width() - d - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("D13"));
    }
};

/* What a key shows: its label, else its name. */
QString KeyText(const ChipKeyWire& key)
{
    return QString::fromUtf8(key.label[0] != '\0' ? key.label : key.name);
}

/* An encoder's push button is the key of its name: the knob pushes it. */
bool IsEncoderPush(const ChipWiring& wiring, const ChipKeyWire& key)
{
    return ChipEncoderOf(wiring, key.name) != CHIP_NONE;
}

QString Volts(int mv)
{
    return QStringLiteral("%1 V").arg(mv / 1000.0, 0, 'f', 2);
}

} // namespace

CChipControls::CChipControls(const ChipWiring& wiring, CChipClock& clock, QWidget* parent)
    : QWidget(parent)
    , m_clock(clock)
{
    setObjectName(QStringLiteral("chip-controls"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(DluToPixelsY(5));

    auto* keyRow = new QHBoxLayout;
    AddKeys(wiring, *keyRow);
    keyRow->addStretch();
    uint8_t ledPin = CHIP_NONE;
    if (ChipLedPin(wiring, ledPin)) { /* a board of Arduino numbers has it */
        char name[4];
        ChipPinName(ledPin, name);
        auto* led = new BoardLed(name, this);
        keyRow->addWidget(led, 0, Qt::AlignTop);
        connect(&clock, &CChipClock::ledChanged, led, &BoardLed::Light);
    }
    rows->addLayout(keyRow);

    auto* parts = new QHBoxLayout;
    parts->setSpacing(DluToPixelsX(8));
    AddEncoders(wiring, *parts);
    AddKeypads(wiring, *parts);
    AddAnalogs(wiring, *parts);
    if (parts->count() != 0) {
        parts->addStretch();
        rows->addLayout(parts);
    } else {
        delete parts;
    }
    if (ChipMcuAt(wiring.mcu).txd != CHIP_NONE) /* a chip without UART0 has no serial port to show */
        AddSerial(*rows);
    connect(&clock, &CChipClock::serialReceived, this, &CChipControls::ShowReceived);
}

QPushButton* CChipControls::KeyButton(const QString& text, const QString& objectName, uint8_t code)
{
    auto* button = new QPushButton(text, this);
    button->setObjectName(objectName);
    button->setAutoDefault(false); /* Enter in the serial line must not press a key */
    connect(button, &QPushButton::pressed, this, [this, code] { m_clock.HoldKey(code, true); });
    connect(button, &QPushButton::released, this, [this, code] { m_clock.HoldKey(code, false); });
    return button;
}

void CChipControls::AddKeys(const ChipWiring& wiring, QBoxLayout& into)
{
    const QSize keySize(DluToPixelsX(28), DluToPixelsY(14));
    /* The shield's five, if the wiring has each of them, by label or name. */
    int shield[SHIELD_KEY_COUNT] = {-1, -1, -1, -1, -1};
    int found = 0;
    for (uint8_t k = 0; k < wiring.keyCount; ++k)
        for (int s = 0; s < SHIELD_KEY_COUNT; ++s)
            if (shield[s] < 0
                && KeyText(wiring.keys[k]).compare(QLatin1String(SHIELD_KEYS[s]), Qt::CaseInsensitive) == 0) {
                shield[s] = k;
                ++found;
            }
    const bool asShield = found == SHIELD_KEY_COUNT;
    const auto make = [&](uint8_t k, const QString& text) {
        QPushButton* button = KeyButton(text, QStringLiteral("key-") + text.toLower(), k);
        button->setToolTip(QStringLiteral("Key %1").arg(QString::fromUtf8(wiring.keys[k].name)));
        button->setMinimumSize(keySize);
        return button;
    };
    if (asShield) {
        /* as on the board: Select, Left, Up over Down, Right */
        auto* grid = new QGridLayout;
        grid->setHorizontalSpacing(DluToPixelsX(4));
        grid->setVerticalSpacing(DluToPixelsY(2));
        const auto shieldKey = [&](int s) { /* the word as the board prints it */
            const QString word = QLatin1String(SHIELD_KEYS[s]);
            return make(static_cast<uint8_t>(shield[s]), word.left(1).toUpper() + word.mid(1));
        };
        grid->addWidget(shieldKey(0), 0, 0, 2, 1, Qt::AlignVCenter);
        grid->setColumnMinimumWidth(1, DluToPixelsX(4)); /* Select stands apart on the shield */
        grid->addWidget(shieldKey(1), 0, 2, 2, 1, Qt::AlignVCenter);
        grid->addWidget(shieldKey(2), 0, 3);
        grid->addWidget(shieldKey(3), 1, 3);
        grid->addWidget(shieldKey(4), 0, 4, 2, 1, Qt::AlignVCenter);
        into.addLayout(grid);
    }
    for (uint8_t k = 0; k < wiring.keyCount; ++k) {
        const bool onShield = asShield && std::find(std::begin(shield), std::end(shield), k) != std::end(shield);
        if (!onShield && !IsEncoderPush(wiring, wiring.keys[k]))
            into.addWidget(make(k, KeyText(wiring.keys[k])), 0, Qt::AlignTop);
    }
}

void CChipControls::AddEncoders(const ChipWiring& wiring, QBoxLayout& into)
{
    for (uint8_t e = 0; e < wiring.encoderCount; ++e) {
        const ChipEncoderWire& encoder = wiring.encoders[e];
        auto* knob = new CEncoderKnob(QString::fromUtf8(encoder.name), this);
        connect(knob, &CEncoderKnob::turned, this, [this, e](int32_t detents) { m_clock.Turn(e, detents); });
        const uint8_t push = ChipPressableOf(wiring, encoder.name);
        if (push != CHIP_NONE)
            connect(knob, &CEncoderKnob::pushed, this, [this, push](bool down) { m_clock.HoldKey(push, down); });
        into.addWidget(knob, 0, Qt::AlignTop);
    }
}

void CChipControls::AddKeypads(const ChipWiring& wiring, QBoxLayout& into)
{
    uint8_t code = wiring.keyCount; /* a keypad's keys follow the keys, row by row */
    for (uint8_t p = 0; p < wiring.keypadCount; ++p) {
        const ChipKeypadWire& pad = wiring.keypads[p];
        const QString name = QString::fromUtf8(pad.name);
        auto* grid = new QGridLayout;
        grid->setSpacing(2);
        for (uint8_t r = 0; r < pad.rowCount; ++r)
            for (uint8_t c = 0; c < pad.colCount; ++c, ++code) {
                const QString legend = QString(QLatin1Char(pad.legends[r][c]));
                QPushButton* button = KeyButton(legend, QStringLiteral("keypad-%1-%2").arg(name, legend), code);
                button->setToolTip(QStringLiteral("Keypad %1, key %2").arg(name, legend));
                button->setFixedSize(DluToPixelsX(14), DluToPixelsY(12));
                grid->addWidget(button, r, c);
            }
        into.addLayout(grid);
    }
}

void CChipControls::AddAnalogs(const ChipWiring& wiring, QBoxLayout& into)
{
    if (wiring.analogCount == 0)
        return;
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    for (uint8_t a = 0; a < wiring.analogCount; ++a) {
        const ChipAnalogWire& input = wiring.analogs[a];
        const QString name = QString::fromUtf8(input.name);
        auto* label = new QLabel(this);
        label->setObjectName(QStringLiteral("analog-%1-volts").arg(name));
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QStringLiteral("analog-") + name);
        slider->setToolTip(QStringLiteral("Analog input %1, 0 to %2").arg(name, Volts(wiring.referenceMv)));
        slider->setAccessibleName(slider->toolTip());
        slider->setRange(0, wiring.referenceMv / MV_STEP);
        slider->setPageStep(100 / MV_STEP);
        slider->setFixedWidth(DluToPixelsX(70));
        slider->setValue((input.mv + MV_STEP / 2) / MV_STEP); /* the chip host starts it at the wiring's */
        label->setText(QStringLiteral("%1 %2").arg(name, Volts(input.mv)));
        connect(slider, &QSlider::valueChanged, this, [this, a, slider, label, name](int value) {
            label->setText(QStringLiteral("%1 %2").arg(name, Volts(value * MV_STEP)));
            /* dragged: the chip follows, and the recording keeps where it is let go */
            m_clock.SetVoltage(a, static_cast<uint16_t>(value * MV_STEP), !slider->isSliderDown());
        });
        connect(slider, &QSlider::sliderReleased, this,
            [this, a, slider] { m_clock.SetVoltage(a, static_cast<uint16_t>(slider->value() * MV_STEP), true); });
        column->addWidget(label);
        column->addWidget(slider);
    }
    column->addStretch();
    into.addLayout(column);
}

void CChipControls::AddSerial(QBoxLayout& into)
{
    m_serialView = new QPlainTextEdit(this);
    m_serialView->setObjectName(QStringLiteral("serial-view"));
    m_serialView->setReadOnly(true);
    m_serialView->setMaximumBlockCount(SERIAL_LINES_KEPT);
    m_serialView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_serialView->setAccessibleName(QStringLiteral("What the firmware sent on its serial port"));
    m_serialView->setFixedHeight(fontMetrics().lineSpacing() * 5 + 10);
    m_serialView->setFocusPolicy(Qt::ClickFocus);
    m_serialLine = new QLineEdit(this);
    m_serialLine->setObjectName(QStringLiteral("serial-line"));
    m_serialLine->setPlaceholderText(QStringLiteral("A line for the serial port"));
    m_serialLine->setAccessibleName(m_serialLine->placeholderText());
    m_serialLine->installEventFilter(this);
    auto* send = new QPushButton(QStringLiteral("Send"), this);
    send->setObjectName(QStringLiteral("serial-send"));
    send->setToolTip(QStringLiteral("Send the line and a newline (\\n) to the firmware's serial port"));
    send->setAutoDefault(false);
    connect(send, &QPushButton::clicked, this, &CChipControls::Send);
    auto* line = new QHBoxLayout;
    line->addWidget(m_serialLine, 1);
    line->addWidget(send);
    auto* label = new QLabel(QStringLiteral("Serial (UART0):"), this);
    into.addWidget(label);
    into.addWidget(m_serialView);
    into.addLayout(line);
}

bool CChipControls::eventFilter(QObject* watched, QEvent* event)
{
    /* Enter in the line sends it; left to the dialog, it would press
       whichever button is its default. */
    if (watched == m_serialLine && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            Send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CChipControls::Send()
{
    m_clock.WriteSerial(m_serialLine->text().toUtf8() + '\n');
    m_serialLine->clear();
}

void CChipControls::ShowReceived(const QByteArray& bytes)
{
    QString text = m_serialText.decode(bytes);
    text.remove(QLatin1Char('\r')); /* a firmware's "\r\n" is one line end here */
    if (text.isEmpty())
        return;
    QTextDocument* document = m_serialView->document();
    QTextCursor end(document);
    end.movePosition(QTextCursor::End);
    end.insertText(text);
    if (const int over = document->characterCount() - SERIAL_CHARS_KEPT; over > 0) {
        QTextCursor start(document);
        start.setPosition(over, QTextCursor::KeepAnchor);
        start.removeSelectedText();
    }
    m_serialView->verticalScrollBar()->setValue(m_serialView->verticalScrollBar()->maximum());
}
