// The application: its identity and classic look, and InitInstance, which
// runs the main window as a modal dialog and lets the program end after it.
#ifndef BRELLIX_MY_BRELLIX_APP_H
#define BRELLIX_MY_BRELLIX_APP_H

#include <QApplication>

class CMyBrellixApp : public QApplication {
    Q_OBJECT

public:
    CMyBrellixApp(int& argc, char** argv);

    /** Runs the main window until Escape or the close box; returns false,
        so the program ends instead of entering an event loop of its own. */
    bool InitInstance();
};

#endif
