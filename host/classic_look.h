// The classic grey look shared by the window and by every image of the
// panel area: the palette and the dialog font. Needs only Qt GUI.
#ifndef BRELLIX_CLASSIC_LOOK_H
#define BRELLIX_CLASSIC_LOOK_H

#include <QFont>
#include <QPalette>

/** Grey button face RGB(212, 208, 200) with white light and grey/dark grey
    shadow edges, black text, navy selection. */
QPalette ClassicPalette();

/** 9 pt (12 px at 96 DPI) from a CJK-capable face: a Song-style face where
    one is installed, else WenQuanYi Zen Hei Sharp. */
QFont DialogFont();

/** Whether one of DialogFont()'s faces is installed. Needs the application
    object. */
bool DialogFontInstalled();

#endif
