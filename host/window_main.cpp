// The window's start: the command line read before any display or window,
// then the application with the firmware's caption and version.
#include "window_main.h"

#include "display_guard.h"
#include "my_brellix_app.h"

int WindowMain(int argc, char* argv[], const WindowIdentity& identity)
{
    WorkbenchOptions options; /* the command line is read before any display or window */
    ParseLcdLook(identity.look, &options.look.look);
    ParseLcdRom(identity.rom, &options.look.rom);
    ParseLcdScheme(identity.colors, &options.look.scheme);
    if (const std::optional<int> status = PrepareWorkbench(argc, argv, options))
        return *status;
    ArmDisplayGuard(argv[0]);
    CMyBrellixApp theApp(argc, argv);
    CMyBrellixApp::setApplicationDisplayName(QString::fromUtf8(identity.caption)); /* the window's caption */
    CMyBrellixApp::SetFirmwareVersion(QString::fromUtf8(identity.version));
    DisarmDisplayGuard();
    theApp.SetWorkbench(std::move(options));
    return theApp.InitInstance() ? CMyBrellixApp::exec() : theApp.ExitStatus();
}
