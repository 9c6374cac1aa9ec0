// The parts of a chip's wiring on the window, under the module's glass: its
// keys (a keypad shield's five where the shield has them: Select, Left,
// Up over Down, Right; any others in a row, by their labels), a knob for
// each encoder, a grid for each matrix keypad, a slider for each analog
// input, D13's LED and the serial port's pane. Every part goes to the chip
// through its CChipClock, which also feeds the LED and the pane.
#ifndef BRELLIX_CHIP_CONTROLS_H
#define BRELLIX_CHIP_CONTROLS_H

#include <QStringDecoder>
#include <QWidget>

#include <cstdint>

#include "chip/chip_wiring.h"

class CChipClock;
class QBoxLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class CChipControls : public QWidget {
    Q_OBJECT

public:
    /** wiring's parts on clock's chip; clock outlives the controls' use. */
    CChipControls(const ChipWiring& wiring, CChipClock& clock, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /** A key button that holds the board's key `code` while it is down. */
    QPushButton* KeyButton(const QString& text, const QString& objectName, uint8_t code);
    void AddKeys(const ChipWiring& wiring, QBoxLayout& into);
    void AddEncoders(const ChipWiring& wiring, QBoxLayout& into);
    void AddKeypads(const ChipWiring& wiring, QBoxLayout& into);
    void AddAnalogs(const ChipWiring& wiring, QBoxLayout& into);
    void AddSerial(QBoxLayout& into);
    void ShowReceived(const QByteArray& bytes);
    void Send();

    CChipClock& m_clock;
    QPlainTextEdit* m_serialView = nullptr;
    QLineEdit* m_serialLine = nullptr;
    QStringDecoder m_serialText{QStringDecoder::Utf8}; /* a character may arrive in two parts */
};

#endif
