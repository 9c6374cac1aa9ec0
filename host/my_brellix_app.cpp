// Application identity, look and the modal main window.
#include "my_brellix_app.h"

#include <QStyleFactory>

#include <cerrno>
#include <cstdio>

#include "classic_look.h"
#include "lcd_area.h"
#include "my_brellix_dlg.h"

namespace {

/* Without its fonts the window still opens, but draws empty boxes or
   another face's shapes; say once why, and what to install. */
void WarnOfMissingFonts()
{
    if (!LcdCellFontInstalled())
        std::fprintf(stderr,
            "%s: the panel's font DejaVu Sans Mono is not installed, so the cells may show empty boxes; "
            "install the Debian package fonts-dejavu-core.\n",
            program_invocation_short_name);
    if (!DialogFontInstalled())
        std::fprintf(stderr,
            "%s: no dialog font (a Song face or WenQuanYi Zen Hei Sharp) is installed, so the keys' "
            "labels may not show; install the Debian package fonts-wqy-zenhei.\n",
            program_invocation_short_name);
}

} // namespace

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

QString& CMyBrellixApp::FirmwareVersionText()
{
    static QString version;
    return version;
}

bool CMyBrellixApp::InitInstance()
{
    WarnOfMissingFonts();
    CMyBrellixDlg dlg(nullptr, m_workbench.look, m_workbench.chip != nullptr);
    CWorkbench workbench(dlg, m_workbench);
    dlg.exec();
    m_exitStatus = workbench.Finish();
    return false;
}
