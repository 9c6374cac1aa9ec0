// Application identity, look and the modal main window.
#include "my_brellix_app.h"

#include <QStyleFactory>

#include "classic_look.h"
#include "my_brellix_dlg.h"

CMyBrellixApp::CMyBrellixApp(int& argc, char** argv)
    : QApplication(argc, argv)
{
    setApplicationName(QStringLiteral("Brellix"));
    setApplicationVersion(QStringLiteral(BRELLIX_VERSION));
    setDesktopFileName(QStringLiteral("brellix")); /* ties windows to brellix.desktop */
    setStyle(QStyleFactory::create(QStringLiteral("Windows")));
    setPalette(ClassicPalette());
    setFont(DialogFont());
}

bool CMyBrellixApp::InitInstance()
{
    CMyBrellixDlg dlg;
    CWorkbench workbench(dlg, m_workbench);
    dlg.exec();
    m_exitStatus = workbench.Finish();
    return false;
}
