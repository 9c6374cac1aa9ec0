// glass_text FILE.png COLSxROWS: reads a screenshot of a module of that size
// at the module look's documented geometry (cell (c, r) at (8 + 24c, 8 +
// 36r), dots 4 px apart and 3 px square, yellow-green), and prints each
// row's text, each cell read back dot by dot against character ROM A00;
// exit status 0 when the image has the size's dimensions, (24 cols + 11) x
// (36 rows + 11), and every cell is a character of the ROM; 1 otherwise.
#include <QImage>

#include <cstdio>
#include <cstring>

#include "module/lcd_rom.h"

namespace {

constexpr int MARGIN = 8;
constexpr int CELL_X = 24;
constexpr int CELL_Y = 36;
constexpr int DOT = 4;
constexpr QRgb LIT = 0xFF1F2A10;
constexpr QRgb UNLIT = 0xFF98B534;

/* The ROM's code whose dots a cell shows; -1 for none. */
int CodeAt(const QImage& image, int col, int row)
{
    unsigned rows[8] = {};
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 5; ++x) {
            const QRgb pixel = image.pixel(MARGIN + CELL_X * col + DOT * x + 1, MARGIN + CELL_Y * row + DOT * y + 1);
            if (pixel != LIT && pixel != UNLIT)
                return -1;
            if (pixel == LIT)
                rows[y] |= 0x10U >> x;
        }
    }
    for (int code = 0x20; code < 0x80; ++code) {
        bool same = true;
        for (int y = 0; y < 8; ++y)
            same = same && (g_lcdRomA00[code][y] & 0x1F) == rows[y];
        if (same)
            return code;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    int cols = 0;
    int rows = 0;
    QImage image;
    if (argc != 3 || std::sscanf(argv[2], "%dx%d", &cols, &rows) != 2 || !image.load(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "usage: glass_text FILE.png COLSxROWS\n");
        return 1;
    }
    if (image.size() != QSize(24 * cols + 11, 36 * rows + 11)) {
        std::fprintf(stderr, "glass_text: %s is %dx%d, not the %dx%d of a %dx%d module\n", argv[1], image.width(),
            image.height(), 24 * cols + 11, 36 * rows + 11, cols, rows);
        return 1;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    bool read = true;
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            const int code = CodeAt(image, col, row);
            read = read && code >= 0;
            std::putchar(code >= 0 ? code : '?');
        }
        std::putchar('\n');
    }
    return read ? 0 : 1;
}
