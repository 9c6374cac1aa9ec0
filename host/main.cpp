// The simulator window of a 16x2 character LCD with a five-key pad, for the
// firmware linked in; BRELLIX_CAPTION, its caption in UTF-8, and
// BRELLIX_FIRMWARE_VERSION, its version, come from the header
// brellix_add_firmware writes for it; BRELLIX_DEFAULT_LOOK, _ROM and _COLORS,
// its look, are defined by brellix_add_firmware.
#include "brellix_caption.h"
#include "display_guard.h"
#include "my_brellix_app.h"

int main(int argc, char* argv[])
{
    WorkbenchOptions options; /* the command line is read before any display or window */
    /* The firmware's look, from brellix_add_firmware, which checked it. */
    ParseLcdLook(BRELLIX_DEFAULT_LOOK, &options.look.look);
    ParseLcdRom(BRELLIX_DEFAULT_ROM, &options.look.rom);
    ParseLcdScheme(BRELLIX_DEFAULT_COLORS, &options.look.scheme);
    if (const std::optional<int> status = PrepareWorkbench(argc, argv, options))
        return *status;
    ArmDisplayGuard(argv[0]);
    CMyBrellixApp theApp(argc, argv);
    CMyBrellixApp::setApplicationDisplayName(QString::fromUtf8(BRELLIX_CAPTION)); /* the window's caption */
    CMyBrellixApp::SetFirmwareVersion(QStringLiteral(BRELLIX_FIRMWARE_VERSION));
    DisarmDisplayGuard();
    theApp.SetWorkbench(std::move(options));
    return theApp.InitInstance() ? CMyBrellixApp::exec() : theApp.ExitStatus();
}
