// Dialog units to logical pixels. The base units are fixed at 6 x 12, those
// of the reference 9-pt dialog font at 96 DPI, so the layout (and the grey
// frame around the cells, which are placed in pixels) never depends on the
// fonts a machine has.
#ifndef BRELLIX_DIALOG_UNITS_H
#define BRELLIX_DIALOG_UNITS_H

#include <QRect>

/** a * b / c rounded to the nearest integer, halves away from zero, as
    Windows' MulDiv rounds; non-negative arguments only. */
constexpr int MulDiv(int a, int b, int c)
{
    return (2 * a * b + c) / (2 * c);
}

/** Horizontal dialog units to pixels: x * 6 / 4. */
constexpr int DluToPixelsX(int x)
{
    return MulDiv(x, 6, 4);
}

/** Vertical dialog units to pixels: y * 12 / 8. */
constexpr int DluToPixelsY(int y)
{
    return MulDiv(y, 12, 8);
}

/** A control's rectangle; position and size convert separately, as a dialog
    template's controls do. */
constexpr QRect DluRect(int x, int y, int cx, int cy)
{
    return QRect(DluToPixelsX(x), DluToPixelsY(y), DluToPixelsX(cx), DluToPixelsY(cy));
}

#endif
