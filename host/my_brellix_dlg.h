// The main window: the character panel inside its grey frame (or the module's
// glass in the module look), the five keys of the key pad and the 300 ms
// blink clock. It is the panel the device side
// writes to (g_pLcdDlg), and it knows nothing of menus beyond MenuSetup and
// MenuDispatch.
#ifndef BRELLIX_MY_BRELLIX_DLG_H
#define BRELLIX_MY_BRELLIX_DLG_H

#include <QBasicTimer>
#include <QDialog>
#include <QIcon>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

#include "lcd/lcd_panel.h"
#include "module_glass.h"
#include "port/power_on.h" /* g_blinkPhase: the phase the next blink tick sends */

class QAction;
class QPushButton;

class CMyBrellixDlg : public QDialog, public LcdPanel {
    Q_OBJECT

public:
    /** In the module look the panel area is a CModuleGlass, the panel the
        firmware writes to its ModulePanel. For a chip (chip true, the module
        look) no firmware is powered on here and there is no blink clock:
        the keys go out as keyDown and keyUp, and a CChipClock runs the chip
        and draws its module on the glass. */
    explicit CMyBrellixDlg(QWidget* parent = nullptr, const PanelLookChoice& look = {}, bool chip = false);
    ~CMyBrellixDlg() override;

    /** The panel the firmware writes to: the window itself, or the glass's. */
    const LcdPanel& Panel() const;
    /** The module look's panel area; null in the classic look. */
    CModuleGlass* Glass() const { return m_glass; }

    /** The blink clock runs every 300 ms; soak tests and playing run it at
        other intervals. Restarts the clock unless it is paused. */
    void setBlinkInterval(int msec);

    /** A key press, exactly as a click on its button sends it (for a chip,
        a keyDown and a keyUp). */
    void OnKey(uint8_t code);
    /** One blink tick now: DeviceTick, and ticked with the phase it sent. */
    void OnBlinkTick();
    /** Stop or restart the blink clock; the phase carries on where it was. */
    void PauseClock(bool paused);
    bool IsClockPaused() const;
    /** While paused, one tick now (or a clockStepped for an external clock). */
    void StepClock();
    /** Hand the clock to someone else (a player) or take it back: the
        window's timer stands still meanwhile, and pausing and stepping are
        signalled to the other clock. */
    void SetClockExternal(bool external);
    /** The panel as a scenario step: - expect-lcd: ["...", "..."] */
    QString PanelStep() const;
    /** For a chip: its wiring's parts in place of the five keys, under the
        glass; the window grows to hold them. */
    void ShowChipControls(QWidget* controls);

signals:
    /** After every key press has been dispatched, however it was made. */
    void keyPressed(uint8_t code);
    /** For a chip: a key's button or shortcut went down, or up. */
    void keyDown(uint8_t code);
    void keyUp(uint8_t code);
    /** After every blink tick has been dispatched, with the phase it carried. */
    void ticked(uint8_t phase);
    /** The clock was paused or resumed. */
    void clockPaused(bool paused);
    /** One tick was asked for while paused, of an external clock. */
    void clockStepped();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    /** Draws one cell at once: a synchronous repaint of its box. */
    static void DrawCell(LcdPanel* panel, uint8_t col, uint8_t row, uint8_t ch);
    void AddWorkbenchActions();
    void RunOwnClock();
    bool KeyShortcut(const QKeyEvent* event, bool down);
    void OnAbout();

    QIcon m_hIcon;
    CModuleGlass* m_glass = nullptr;
    QList<QPushButton*> m_padButtons;
    bool m_chip = false;
    QBasicTimer m_blinkTimer;
    int m_blinkInterval = 300;
    bool m_clockExternal = false;
    QAction* m_pauseAction = nullptr;
    QAction* m_stepAction = nullptr;
    /** The one cell DrawLcdChar is drawing right now: its position (column
        as given, row folded) and character. Unset during every other paint. */
    struct DrawingCell {
        uint8_t col;
        uint8_t row;
        uint8_t ch;
    };
    std::optional<DrawingCell> m_drawing;
};

#endif
