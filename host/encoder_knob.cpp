// The knob's input and its drawing in the classic palette.
#include "encoder_knob.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QWheelEvent>

#include <cmath>

#include "dialog_units.h"

namespace {

constexpr int NOTCH = 120;             /* angleDelta of one wheel notch */
constexpr double DETENT_DEGREES = 18;  /* 20 detents a revolution, as the common encoders have */
constexpr int KNOB = DluToPixelsX(26); /* the knob's diameter */

} // namespace

CEncoderKnob::CEncoderKnob(const QString& name, QWidget* parent)
    : QWidget(parent)
    , m_name(name)
{
    setObjectName(QStringLiteral("encoder-") + name);
    setFocusPolicy(Qt::StrongFocus);
    const QString hint = QStringLiteral("Encoder %1: the wheel or the arrow keys turn it, a click pushes it").arg(name);
    setToolTip(hint);
    setAccessibleName(hint);
    setFixedSize(sizeHint());
}

QSize CEncoderKnob::sizeHint() const
{
    const int text = fontMetrics().horizontalAdvance(m_name) + 4;
    return {qMax(KNOB + 8, text), KNOB + 8 + fontMetrics().height()};
}

void CEncoderKnob::Turn(int32_t detents)
{
    m_position += detents;
    update();
    emit turned(detents);
}

void CEncoderKnob::Push(bool down)
{
    if (down == m_down)
        return;
    m_down = down;
    update();
    emit pushed(down);
}

void CEncoderKnob::wheelEvent(QWheelEvent* event)
{
    const QPoint delta = event->angleDelta();
    m_wheel += delta.y() != 0 ? delta.y() : -delta.x(); /* a tilt to the right turns it clockwise too */
    const int notches = m_wheel / NOTCH;
    m_wheel -= notches * NOTCH;
    if (notches != 0)
        Turn(notches);
    event->accept();
}

void CEncoderKnob::keyPressEvent(QKeyEvent* event)
{
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Up:
        Turn(1); /* a held key turns on at the keyboard's repeat */
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        Turn(-1);
        break;
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            Push(true);
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CEncoderKnob::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat())
        Push(false);
    else
        QWidget::keyReleaseEvent(event);
}

void CEncoderKnob::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    setFocus(Qt::MouseFocusReason);
    Push(true);
}

void CEncoderKnob::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Push(false);
    else
        QWidget::mouseReleaseEvent(event);
}

void CEncoderKnob::focusOutEvent(QFocusEvent* event)
{
    Push(false); /* Space let go elsewhere must not leave it pushed */
    QWidget::focusOutEvent(event);
}

void CEncoderKnob::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF knob((width() - KNOB) / 2.0, 4, KNOB, KNOB);
    const QPalette& colours = palette();
    /* a raised cap, sunk while pushed */
    QLinearGradient shade(knob.topLeft(), knob.bottomRight());
    shade.setColorAt(0, m_down ? colours.dark().color() : colours.light().color());
    shade.setColorAt(1, m_down ? colours.light().color() : colours.dark().color());
    painter.setPen(QPen(colours.shadow().color(), 1));
    painter.setBrush(shade);
    painter.drawEllipse(knob);
    painter.setBrush(colours.button());
    painter.drawEllipse(knob.adjusted(4, 4, -4, -4));
    /* the mark, a detent's angle a detent */
    const double angle = (m_position * DETENT_DEGREES - 90) * M_PI / 180;
    const QPointF centre = knob.center();
    const double reach = KNOB / 2.0 - 6;
    painter.setPen(QPen(colours.windowText().color(), 2, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre + QPointF(std::cos(angle), std::sin(angle)) * reach * 0.35,
        centre + QPointF(std::cos(angle), std::sin(angle)) * reach);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(colours.windowText().color());
    const QRect label(0, static_cast<int>(knob.bottom()) + 2, width(), fontMetrics().height());
    painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop, m_name);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = label.adjusted(0, 0, 0, 1);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
}
