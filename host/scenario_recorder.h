// Records a session in the window as a scenario that brellix-run replays to
// the same panels: every key press however it was made, and the number of
// blink ticks between presses. Key presses and ticks both reach the device
// through the window's one dispatch point each, on the one GUI thread, and
// the recorder hears them there in the order they were dispatched; the
// runner's "tick: N" dispatches N ticks with the same free-running phases
// from power-on, so every press lands between the same two ticks.
#ifndef BRELLIX_SCENARIO_RECORDER_H
#define BRELLIX_SCENARIO_RECORDER_H

#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>

class CMyBrellixDlg;

class CScenarioRecorder : public QObject {
    Q_OBJECT

public:
    /** Records dlg from now on (attach right after power-on, before the
        first tick) into path, the file name's bytes as given; adds the
        "Insert expect-lcd" entry (E). */
    CScenarioRecorder(CMyBrellixDlg& dlg, std::string path);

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

    CMyBrellixDlg& m_dlg;
    std::string m_path;
    QStringList m_steps;  /* each one "  - ..." line */
    QStringList m_keys;   /* pressed since the last tick */
    uint64_t m_ticks = 0; /* since the last press */
    uint64_t m_pressCount = 0;
    uint64_t m_tickCount = 0;
};

#endif
