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

    /** The firmware's caption (brellix_add_firmware's CAPTION), as main set
        it: the window's title and the About box's product line. */
    static QString FirmwareCaption() { return applicationDisplayName(); }
    /** The firmware's own version (brellix_add_firmware's VERSION), empty
        for none; set by main before any window. */
    static QString FirmwareVersion() { return FirmwareVersionText(); }
    static void SetFirmwareVersion(const QString& version) { FirmwareVersionText() = version; }

    /** What the command line asked for beyond the plain window. */
    void SetWorkbench(WorkbenchOptions options) { m_workbench = std::move(options); }

    /** Runs the main window until Escape or the close box; returns false,
        so the program ends instead of entering an event loop of its own. */
    bool InitInstance();
    /** The program's exit status once InitInstance has returned. */
    int ExitStatus() const { return m_exitStatus; }

private:
    static QString& FirmwareVersionText();

    WorkbenchOptions m_workbench;
    int m_exitStatus = WORKBENCH_OK;
};

#endif
