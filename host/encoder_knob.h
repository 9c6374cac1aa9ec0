// A rotary encoder's knob on the window: the mouse wheel turns it a detent a
// notch (wheel up clockwise), the arrow keys too while it has the focus
// (Right and Up clockwise), and a press of the left button or Space pushes
// it for as long as it is held. It draws its name under it.
#ifndef BRELLIX_ENCODER_KNOB_H
#define BRELLIX_ENCODER_KNOB_H

#include <QString>
#include <QWidget>

#include <cstdint>

class CEncoderKnob : public QWidget {
    Q_OBJECT

public:
    CEncoderKnob(const QString& name, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    /** The detents turned so far, clockwise positive: where its mark points. */
    int32_t Position() const { return m_position; }

signals:
    /** Turned by detents, clockwise positive. */
    void turned(int32_t detents);
    /** Its push button went down, or up. */
    void pushed(bool down);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void Turn(int32_t detents);
    void Push(bool down);

    QString m_name;
    int32_t m_position = 0;
    int m_wheel = 0; /* eighths of a degree not yet a whole notch (high-resolution wheels) */
    bool m_down = false;
};

#endif
