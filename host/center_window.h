// Centring of a dialog as it opens: the main window in its screen's work
// area, the About box over the main window. Qt's own placement puts a
// parentless dialog at a third of the screen's height instead.
#ifndef BRELLIX_CENTER_WINDOW_H
#define BRELLIX_CENTER_WINDOW_H

#include <QRect>
#include <QWidget>

/** Moves window so its centre is area's centre, rounding to the left/top. */
inline void CenterWindow(QWidget& window, const QRect& area)
{
    window.move(area.left() + (area.width() - window.width()) / 2, area.top() + (area.height() - window.height()) / 2);
}

#endif
