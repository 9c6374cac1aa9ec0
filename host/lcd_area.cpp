// Drawing of the panel area: frame, cell boxes and characters.
#include "lcd_area.h"

#include <QColor>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "classic_look.h"
#include "dialog_units.h"
#include "lcd/lcd_panel.h"
#include "port/cp1252.h"

static_assert(LCD_CELLS == 32, "the panel area draws a 16 x 2 panel");

namespace {

constexpr QColor kCellGreen(120, 200, 120);
constexpr int kCellPitchX = 10;
constexpr int kCellPitchY = 20;
const QLatin1StringView kCellFamily("DejaVu Sans Mono");

/** The character a code draws, or a null QChar for codes that draw only
    the box (control codes and the five unassigned bytes). */
QChar GlyphFor(uint8_t ch)
{
    if (ch < 0x20 || ch == 0x7F)
        return {};
    if (ch >= 0x80 && ch <= 0x9F)
        return QChar(char16_t(CP1252_HIGH[ch - 0x80]));
    if (ch == 0xAD)
        return QChar(0x2010); /* a soft hyphen alone would draw nothing */
    return QChar(char16_t(ch));
}

} // namespace

QRect LcdAreaRect()
{
    return DluRect(31, 21, 119, 35); /* the static frame, control 1006 */
}

QFont LcdCellFont()
{
    QFont font(kCellFamily);
    font.setStyleHint(QFont::TypeWriter);
    font.setPixelSize(14);
    // Plain black pixels with full hinting render the same on every
    // platform plugin, so screenshots compare exactly.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    return font;
}

bool LcdCellFontInstalled()
{
    return QFontInfo(LcdCellFont()).family() == kCellFamily;
}

namespace {

/** The cell box's size: the cell font's character cell, never larger than
    the grid, so a stand-in font cannot overlap a neighbour. Measured once:
    every write of a cell asks for it. */
QSize CellSize()
{
    static const QSize size = [] {
        const QFontMetrics metrics(LcdCellFont());
        return QSize(
            qMin(metrics.horizontalAdvance(QLatin1Char('0')), kCellPitchX), qMin(metrics.height(), kCellPitchY));
    }();
    return size;
}

/** Draws a cell with the painter's font and pen already set for cells. */
void DrawCellText(QPainter& painter, int ascent, uint8_t col, uint8_t row, uint8_t ch)
{
    if (ch == 0)
        return;
    const QRect box = LcdCellRect(col, row);
    painter.fillRect(box, kCellGreen);
    const QChar glyph = GlyphFor(ch);
    if (glyph.isNull())
        return;
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip); /* no ink in the gaps */
    painter.drawText(box.left(), box.top() + ascent, QString(glyph));
    painter.restore();
}

/** Sets the painter up for cells; returns the font's ascent. */
int BeginCells(QPainter& painter)
{
    const QFont font = LcdCellFont();
    painter.setFont(font);
    painter.setPen(Qt::black);
    return QFontMetrics(font).ascent();
}

} // namespace

QRect LcdCellRect(uint8_t col, uint8_t row)
{
    return QRect(QPoint(57 + kCellPitchX * col, 40 + kCellPitchY * (row & 1)), CellSize());
}

void DrawLcdFrame(QPainter& painter)
{
    painter.save();
    painter.setPen(ClassicPalette().color(QPalette::Dark));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(LcdAreaRect().adjusted(0, 0, -1, -1));
    painter.restore();
}

void DrawLcdCell(QPainter& painter, uint8_t col, uint8_t row, uint8_t ch)
{
    painter.save();
    DrawCellText(painter, BeginCells(painter), col, row, ch);
    painter.restore();
}

void DrawLcdCells(QPainter& painter, const uint8_t (&text)[32], const QRect& dirty)
{
    painter.save();
    const int ascent = BeginCells(painter);
    for (uint8_t col = 0; col < LCD_COLS; ++col) {
        for (uint8_t row = 0; row < LCD_ROWS; ++row) {
            if (dirty.intersects(LcdCellRect(col, row)))
                DrawCellText(painter, ascent, col, row, text[row * LCD_COLS + col]);
        }
    }
    painter.restore();
}

QImage RenderLcdArea(const uint8_t (&text)[32])
{
    const QRect area = LcdAreaRect();
    QImage image(area.size(), QImage::Format_RGB32);
    image.fill(ClassicPalette().color(QPalette::Window));
    QPainter painter(&image);
    painter.translate(-area.topLeft());
    DrawLcdFrame(painter);
    DrawLcdCells(painter, text);
    return image;
}
