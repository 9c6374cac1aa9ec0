// Records a session in the window as a scenario that brellix-run replays to
// the same panels: every key press however it was made, and the number of
// blink ticks between presses. Key presses and ticks both reach the device
// through the window's one dispatch point each, on the one GUI thread, and
// the recorder hears them there in the order they were dispatched; the
// runner's "tick: N" dispatches N ticks with the same free-running phases
// from power-on, so every press lands between the same two ticks. On a chip
// firmware (--avr) it writes press, hold, turn, set-voltage, write-serial and
// delay steps on the chip's time; a chip that stopped ends the recording
// past the moment it stopped, so the replay stops the same way.
#ifndef BRELLIX_SCENARIO_RECORDER_H
#define BRELLIX_SCENARIO_RECORDER_H

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

class CChipClock;
class CMyBrellixDlg;
struct ChipOptions;

class CScenarioRecorder : public QObject {
    Q_OBJECT

public:
    /** Records dlg from now on (attach right after power-on, before the
        first tick) into path, the file name's bytes as given; adds the
        "Insert expect-lcd" entry (E). */
    CScenarioRecorder(CMyBrellixDlg& dlg, std::string path);

    /** Record chip's inputs on its time instead (attach before any):
        a key held 100 ms a press, longer a hold (a keypad's pressed one
        after the other one type), an encoder's turns (those
        of one direction in quick succession one step), a slider where it
        was let go, a line sent; the chip time between delays. The file
        names how to replay it, with options. */
    void FollowChip(const CChipClock& chip, const ChipOptions& options);
    /** An expect-lcd step of the panel as it is now. */
    void InsertExpectLcd();
    /** The scenario so far, ending with an expect-lcd of the panel now. */
    QString Text() const;
    /** Write Text() to the file all at once: a temporary file beside it,
        then a rename, so the old file stays until the new one is complete;
        never over what MayWrite refuses. On failure returns false with one
        line in error, naming the file. */
    bool Save(std::string& error) const;
    const std::string& Path() const { return m_path; }

private:
    void OnKey(uint8_t code);
    void OnTick();
    void FlushKeys();
    void FlushTicks();
    void OnChipKey(uint8_t code, uint64_t downNs, uint64_t upNs);
    void OnChipTurn(uint8_t encoder, int32_t detents, uint64_t atNs);
    void OnChipVoltage(uint8_t input, uint16_t mv, uint64_t atNs);
    void OnChipSerial(const QByteArray& bytes, uint64_t atNs);
    void OnChipStopped(const QString& why, uint64_t atNs);
    /** A delay step from where the steps so far leave the chip to ns. */
    void DelayTo(QStringList& steps, uint64_t& atNs, uint64_t& replayMs, uint64_t ns) const;

    CMyBrellixDlg& m_dlg;
    std::string m_path;
    QStringList m_steps;  /* each one "  - ..." line */
    QStringList m_keys;   /* pressed since the last tick */
    uint64_t m_ticks = 0; /* since the last press */
    uint64_t m_pressCount = 0;
    uint64_t m_tickCount = 0;
    uint64_t m_inputCount = 0; /* a chip's turns, voltages and lines sent */
    const CChipClock* m_chip = nullptr;
    QString m_replayOptions; /* " --avr FILE.elf ..." */
    uint64_t m_chipAtNs = 0; /* the chip time the steps so far end at */
    uint64_t m_replayMs = 0; /* where the steps so far leave a replay's clock */
    /* The last step, when it is a turn that a quick next one adds to. */
    struct Turning {
        qsizetype step = -1; /* its index in m_steps */
        uint8_t encoder = 0;
        int32_t detents = 0;
    } m_turning;
    /* The last step, when it is a keypad key's press or a type that the
       next one at once adds to. */
    struct Typing {
        qsizetype step = -1;
        QString keys;
    } m_typing;
    bool m_chipStopped = false; /* the chip stopped at m_stopNs: the recording ends there */
    uint64_t m_stopNs = 0;
    QString m_stopWhy;
};

#endif
