// The panel area of the main window: the grey frame and the 32 character
// cells. The window paints through these functions, and anything that needs
// the same pixels without a window (screenshots of a headless run) renders
// them with RenderLcdArea. Needs only Qt GUI; reads no device-side state.
#ifndef BRELLIX_LCD_AREA_H
#define BRELLIX_LCD_AREA_H

#include <QFont>
#include <QImage>
#include <QRect>

#include <cstdint>

class QPainter;

/** The grey frame's rectangle in the dialog's client area; it encloses all
    32 cells, so it is also the area a screenshot of the panel covers. */
QRect LcdAreaRect();

/** The cells' fixed-pitch font: DejaVu Sans Mono at 14 px, an 8 x 16
    character cell, drawn without antialiasing like a bitmap system font. */
QFont LcdCellFont();

/** Whether the cell font's own face draws the cells; without it a stand-in
    draws them, or with no font at all only the empty boxes. Needs the
    application object. */
bool LcdCellFontInstalled();

/** The light-green box of the cell at (col, row): top-left at
    (57 + 10 * col, 40 + 20 * row), the size of the cell font's character
    cell. The row folds mod 2; the column is taken as given. */
QRect LcdCellRect(uint8_t col, uint8_t row);

/** The grey frame around the panel. */
void DrawLcdFrame(QPainter& painter);

/** One cell: the character ch, black on its light-green box, read as
    Windows-1252. Code 0 draws nothing, not even the box. */
void DrawLcdCell(QPainter& painter, uint8_t col, uint8_t row, uint8_t ch);

/** All 32 cells from text (row-major, index = row * 16 + col), column by
    column, row 0 before row 1; cells outside dirty are skipped. */
void DrawLcdCells(QPainter& painter, const uint8_t (&text)[32], const QRect& dirty = LcdAreaRect());

/** The panel area as the window draws it, at device pixel ratio 1: dialog
    background, frame and cells, LcdAreaRect().size() pixels, RGB32. */
QImage RenderLcdArea(const uint8_t (&text)[32]);

#endif
