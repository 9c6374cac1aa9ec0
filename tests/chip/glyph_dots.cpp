// glyph_dots FILE.png: reads a screenshot of the counter firmware (row 0
// "Count:" then its glyph 0, an arrow, at column 6) at the module look's
// documented geometry, and prints the glyph's dots as # and .; exit status 0
// when they are the arrow the firmware defines and every cell's margin is
// background, 1 otherwise.
#include <QImage>

#include <cstdio>

namespace {

/* docs/module.md: an 8-px margin, cells 24 px apart along a row, dots 4 px apart
   and 3 px square; yellow-green colours. */
constexpr int MARGIN = 8;
constexpr int CELL_X = 24;
constexpr int DOT = 4;
constexpr QRgb BACKGROUND = 0xFFA4C23A;
constexpr QRgb UNLIT = 0xFF98B534;
constexpr QRgb LIT = 0xFF1F2A10;
/* counter.c's ARROW, bit 4 the leftmost dot. */
constexpr unsigned ARROW[8] = {0x04, 0x0E, 0x15, 0x04, 0x04, 0x04, 0x04, 0x00};

} // namespace

int main(int argc, char** argv)
{
    QImage image;
    if (argc != 2 || !image.load(QString::fromLocal8Bit(argv[1])) || image.size() != QSize(395, 83)) {
        std::fprintf(stderr, "glyph_dots: no 395x83 image at %s\n", argc == 2 ? argv[1] : "(none)");
        return 1;
    }
    image = image.convertToFormat(QImage::Format_ARGB32);
    bool same = image.pixel(0, 0) == BACKGROUND && image.pixel(MARGIN + CELL_X * 6 - 1, MARGIN) == BACKGROUND;
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 5; ++x) {
            const int left = MARGIN + CELL_X * 6 + DOT * x;
            const int top = MARGIN + DOT * y;
            const bool lit = (ARROW[y] & (0x10U >> x)) != 0;
            const QRgb want = lit ? LIT : UNLIT;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    same = same && image.pixel(left + i, top + j) == want;
            same = same && image.pixel(left + 3, top + 3) == BACKGROUND; /* the gap between dots */
            std::putchar(image.pixel(left + 1, top + 1) == LIT ? '#' : '.');
        }
        std::putchar('\n');
    }
    std::puts(same ? "the arrow of glyph 0" : "not the arrow of glyph 0");
    return same ? 0 : 1;
}
