// SIGINT and SIGTERM as a close of the window, so a program stopped from
// the terminal or by its supervisor ends the way the close box ends it.
#ifndef BRELLIX_QUIT_SIGNALS_H
#define BRELLIX_QUIT_SIGNALS_H

class QWidget;

/** From now on SIGINT and SIGTERM no longer end the program: they are held
    until CloseOnQuitSignals picks them up. */
void HoldQuitSignals();
/** Close window, as its close box does, on a signal held or still to come. */
void CloseOnQuitSignals(QWidget& window);

#endif
