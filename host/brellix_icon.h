// The application icon, a small LCD module above its key pad, compiled in
// as XPM so that showing it needs no image decoder at start-up.
#ifndef BRELLIX_BRELLIX_ICON_H
#define BRELLIX_BRELLIX_ICON_H

#include <QIcon>
#include <QPixmap>

/** The icon in 32 x 32 and 16 x 16. */
QIcon BrellixIcon();
/** The 32 x 32 image alone, as an icon control shows it. */
QPixmap BrellixIconPixmap();

#endif
