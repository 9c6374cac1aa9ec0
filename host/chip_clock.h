// The window on a chip firmware (brellix --avr): the chip host's session as a
// device, paced to real time, the keys held while their button or shortcut
// is down and for at least 100 ms of chip time, the module's glass drawn
// from the host's panel line, and a chip that stops (crash, sleep with
// interrupts off, reset loop, a lost host) said on stderr and in a message
// box. A player can drive the same device instead (--play): the pacing and
// the window's keys then stand still, and the glass follows each step.
#ifndef BRELLIX_CHIP_CLOCK_H
#define BRELLIX_CHIP_CLOCK_H

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "chip/chip_device.h"
#include "chip/chip_protocol.h"
#include "chip/chip_session.h"
#include "module_glass.h" /* PanelLookChoice */
#include "scenario/scenario_board.h"

class CMyBrellixDlg;

class CChipClock : public QObject {
    Q_OBJECT

public:
    enum : uint64_t {
        PACE_MS = 20,                                        /* how often the chip catches up with the real clock */
        MIN_HOLD_NS = uint64_t{CHIP_KEY_PRESS_MS} * 1000000, /* a key is held at least as long as a press holds it */
        MAX_STEP_NS = 200000000, /* at most this much chip time a pace; beyond, the chip lags */
    };

    /** Runs session's chip on dlg's glass from now on; dlg was made for a
        chip (no firmware of its own). */
    /** board: the wiring's keys and inputs, by the codes scenarios give. */
    CChipClock(CMyBrellixDlg& dlg, std::shared_ptr<ChipSession> session, const PanelLookChoice& look,
        const ScenarioBoard& board);
    ~CChipClock() override;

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
    /** A key was held from downNs to upNs of chip time (at least 100 ms). */
    void keyHeld(uint8_t code, uint64_t downNs, uint64_t upNs);
    /** The chip stopped at its time atNs; what stopped it, as said. */
    void stopped(const QString& why, uint64_t atNs);

private:
    class GlassDevice;
    struct Key {
        bool down = false;
        bool letGo = false; /* its button is up; it goes up once held long enough */
        uint64_t downNs = 0;
    };

    void OnKeyDown(uint8_t code);
    void OnKeyUp(uint8_t code);
    void Pace();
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
    static constexpr size_t KEY_SLOTS = 8;
    Key m_keys[KEY_SLOTS]; /* by key code, 1-5 */
    PanelView m_panel;
    bool m_drawn = false;
    uint64_t m_blinkPhase = 0; /* of the last drawing */
    bool m_stopped = false;
};

#endif
