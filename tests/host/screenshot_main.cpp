// window_screenshot FILE.png: the main window as it opens, drawn on Qt's
// offscreen platform, for the README.
#include <QImage>
#include <QWindow>

#include <cstdio>

#include "my_brellix_app.h"
#include "my_brellix_dlg.h"

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FILE.png\n", argv[0]);
        return 2;
    }
    CMyBrellixApp app(argc, argv);
    CMyBrellixApp::setApplicationDisplayName(QStringLiteral("Velquor"));
    CMyBrellixDlg dlg;
    dlg.show();
    dlg.windowHandle()->requestActivate(); /* the focused "+" as a user sees it */
    CMyBrellixApp::processEvents();
    const QImage image = dlg.grab().toImage();
    if (!image.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
