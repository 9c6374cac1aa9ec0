// The window on a chip firmware (brellix --avr): the chip host's session as a
// device, paced to real time, the keys held while their button or shortcut
// is down and for at least 100 ms of chip time, the module's glass drawn
// from the host's panel line, and a chip that stops (crash, sleep with
// interrupts off, reset loop, a lost host) said on stderr and in a message
// box. The rest of the wiring (encoders, keypads, analog inputs, the serial
// port, D13's LED) reaches the window through a CChipControls under the
// glass. A player can drive the same device instead (--play): the pacing
// and the window's inputs then stand still, and the glass follows each step.
#ifndef BRELLIX_CHIP_CLOCK_H
#define BRELLIX_CHIP_CLOCK_H

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "chip/chip_device.h"
#include "chip/chip_protocol.h"
#include "chip/chip_session.h"
#include "chip/chip_wiring.h"
#include "module_glass.h" /* PanelLookChoice */
#include "scenario/scenario_board.h"

class CMyBrellixDlg;

class CChipClock : public QObject {
    Q_OBJECT

public:
    enum : uint64_t {
        PACE_MS = 20,                                        /* how often the chip catches up with the real clock */
        MIN_HOLD_NS = uint64_t{CHIP_KEY_PRESS_MS} * 1000000, /* a key is held at least as long as a press holds it */
        MAX_STEP_NS = 200000000,   /* at most this much chip time a pace; beyond, the chip lags */
        TURN_SPACING_NS = 5000000, /* between an encoder's transitions, as a hand and a turn step make them */
    };

    /** Runs session's chip on dlg's glass from now on, and wiring's parts
        in the controls under it; dlg was made for a chip (no firmware of its
        own). board: the wiring's keys and inputs, by the codes scenarios
        give. */
    CChipClock(CMyBrellixDlg& dlg, std::shared_ptr<ChipSession> session, const PanelLookChoice& look,
        const ChipWiring& wiring, const ScenarioBoard& board);
    ~CChipClock() override;

    /** The wiring's key of board code `code` goes down or up: held for as
        long as it is down, and for at least 100 ms of chip time. */
    void HoldKey(uint8_t code, bool down);
    /** Turn encoder by detents (positive: clockwise), its transitions
        TURN_SPACING_NS of chip time apart. */
    void Turn(uint8_t encoder, int32_t detents);
    /** An analog input's voltage; settled: where the hand left it, as a
        recording keeps it. */
    void SetVoltage(uint8_t input, uint16_t mv, bool settled);
    /** Bytes for the firmware's serial port. */
    void WriteSerial(const QByteArray& bytes);
    const ScenarioBoard& Board() const { return m_board; }

    /** The chip as a device for a player from now on, which takes over the
        chip's time: each call also draws the glass. */
    Device& Drive();

    /** The chip's time, ns. */
    uint64_t NowNs() const { return m_session->Status().ns; }
    /** What the module shows, as last drawn. */
    const PanelView& Panel() const { return m_panel; }
    /** Whether the chip stopped or its host was lost: said once. */
    bool Stopped() const { return m_stopped; }

signals:
    /** The key of board code `code` was held from downNs to upNs of chip
        time (at least 100 ms). */
    void keyHeld(uint8_t code, uint64_t downNs, uint64_t upNs);
    /** The hand's other inputs, at the chip time they began. */
    void turned(uint8_t encoder, int32_t detents, uint64_t atNs);
    void voltageSettled(uint8_t input, uint16_t mv, uint64_t atNs);
    void serialWritten(const QByteArray& bytes, uint64_t atNs);
    /** What the firmware sent on its serial port since the last time. */
    void serialReceived(const QByteArray& bytes);
    /** D13, the board's LED, is driven high (lit) or not: said on a change. */
    void ledChanged(bool lit);
    /** The chip stopped at its time atNs; what stopped it, as said. */
    void stopped(const QString& why, uint64_t atNs);

private:
    class GlassDevice;
    struct Key {
        bool down = false;
        bool letGo = false; /* its button is up; it goes up once held long enough */
        uint64_t downNs = 0;
    };

    /** The window's pad key (its shortcuts) as the wiring's key of that
        name, if it has one. */
    void OnPadKey(uint8_t padCode, bool down);
    void Pace();
    /** Whether the window's inputs reach the chip now: not while a player
        drives it, nor once it stopped. */
    bool Handy() const { return !m_stopped && !m_driven; }
    /** Tell of new serial output and of the LED's changes. */
    void Observe();
    void TellSerial();
    /** Run the chip to ns of its time, letting go of keys due on the way. */
    bool RunTo(uint64_t ns);
    bool Release(uint8_t code);
    void ShowPanel(bool always);
    void Draw(const PanelView& panel);
    /** A device call's outcome: false once the chip stopped. */
    bool Heard(bool ok);

    CMyBrellixDlg& m_dlg;
    std::shared_ptr<ChipSession> m_session;
    PanelLookChoice m_look;
    std::unique_ptr<GlassDevice> m_device;
    bool m_driven = false;
    QTimer m_pace;
    QElapsedTimer m_real;
    uint64_t m_lagNs = 0; /* real time the chip could not keep up with */
    ScenarioBoard m_board;
    std::vector<Key> m_keys; /* by board code */
    size_t m_serialTold = 0; /* of the session's serial output */
    uint64_t m_turnedNs = 0; /* an encoder's last transition; 0 none yet */
    int m_led = -1;          /* D13 as last said: -1 not yet, 0 dark, 1 lit */
    bool m_hasLed = false;   /* the chip has a D13 (a chip without Arduino numbers has none) */
    PanelView m_panel;
    bool m_drawn = false;
    uint64_t m_blinkPhase = 0; /* of the last drawing */
    bool m_stopped = false;
};

#endif
