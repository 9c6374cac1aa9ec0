// The application: its identity and classic look, and InitInstance, which
// runs the main window as a modal dialog and lets the program end after it.
#ifndef BRELLIX_MY_BRELLIX_APP_H
#define BRELLIX_MY_BRELLIX_APP_H

#include <QApplication>

#include "workbench.h"

class CMyBrellixApp : public QApplication {
    Q_OBJECT

public:
    CMyBrellixApp(int& argc, char** argv);

    /** What the command line asked for beyond the plain window. */
    void SetWorkbench(WorkbenchOptions options) { m_workbench = std::move(options); }

    /** Runs the main window until Escape or the close box; returns false,
        so the program ends instead of entering an event loop of its own. */
    bool InitInstance();
    /** The program's exit status once InitInstance has returned. */
    int ExitStatus() const { return m_exitStatus; }

private:
    WorkbenchOptions m_workbench;
    int m_exitStatus = WORKBENCH_OK;
};

#endif
