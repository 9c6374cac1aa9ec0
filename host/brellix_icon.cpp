// Application icon from the XPM drawn by scripts/draw-icons.py.
#include "brellix_icon.h"

#include "res/brellix_icon.xpm"

QIcon BrellixIcon()
{
    QIcon icon(BrellixIconPixmap());
    icon.addPixmap(QPixmap(brellix_icon_16));
    return icon;
}

QPixmap BrellixIconPixmap()
{
    return QPixmap(brellix_icon_32);
}
