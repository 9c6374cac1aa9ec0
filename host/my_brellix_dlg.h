// The main window: the character panel inside its grey frame, the five keys
// of the key pad and the 300 ms blink clock. It is the panel the device side
// writes to (g_pLcdDlg), and it knows nothing of menus beyond MenuSetup and
// MenuDispatch.
#ifndef BRELLIX_MY_BRELLIX_DLG_H
#define BRELLIX_MY_BRELLIX_DLG_H

#include <QBasicTimer>
#include <QDialog>
#include <QIcon>

#include <cstdint>

#include "lcd/lcd_panel.h"

/** The phase handed to every blink event: 0 on the first tick after start,
    then 1, 0, ... whatever screen is current. */
extern uint8_t g_blinkPhase;

class CMyBrellixDlg : public QDialog, public LcdPanel {
    Q_OBJECT

public:
    explicit CMyBrellixDlg(QWidget* parent = nullptr);
    ~CMyBrellixDlg() override;

    /** The blink clock runs every 300 ms; soak tests run it faster. */
    void setBlinkInterval(int msec);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void OnInitDialog();
    /** Draws one cell at once: a synchronous repaint of its box. */
    static void DrawCell(LcdPanel* panel, uint8_t col, uint8_t row, uint8_t ch);
    void OnKey(uint8_t code);
    void OnAbout();

    QIcon m_hIcon;
    QBasicTimer m_blinkTimer;
    /** The cell a SetLcdChar is drawing right now (index into m_lcdText),
        or -1 during every other paint. */
    int m_drawingCell = -1;
};

#endif
