#!/usr/bin/env python3
"""Draws the Brellix icon, a small LCD module above its five-key pad, in the
16-colour VGA palette, and writes it in 32 x 32 and 16 x 16 as
host/res/brellix-32.png and brellix-16.png (4-bit indexed PNGs with a
transparent background, installed for desktops) and as host/res/brellix_icon.xpm
(compiled into the program, which so needs no image decoder to start).
Standard library only; run it after changing the drawing and commit the
three files."""
import os
import struct
import zlib

# VGA palette entries used; index 0 is transparent.
CLEAR, BLACK, DARK_GREEN, GREY, SILVER, LIME, WHITE, NAVY = range(8)
PALETTE = [(255, 0, 255), (0, 0, 0), (0, 128, 0), (128, 128, 128),
           (192, 192, 192), (0, 255, 0), (255, 255, 255), (0, 0, 128)]
XPM_KEYS = ' .gdlGwn'  # one character per palette entry


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [[CLEAR] * size for _ in range(size)]

    def fill(self, x0, y0, x1, y1, colour):
        """Fill the inclusive rectangle (x0, y0)-(x1, y1)."""
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.px[y][x] = colour

    def bevel(self, x0, y0, x1, y1, top_left, bottom_right):
        self.fill(x0, y0, x1, y0, top_left)
        self.fill(x0, y0, x0, y1, top_left)
        self.fill(x0, y1, x1, y1, bottom_right)
        self.fill(x1, y0, x1, y1, bottom_right)

    def png(self):
        rows = b''
        for row in self.px:
            packed = bytes((row[i] << 4) | row[i + 1] for i in range(0, self.size, 2))
            rows += b'\x00' + packed

        def chunk(kind, data):
            body = kind + data
            return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body))

        header = struct.pack('>IIBBBBB', self.size, self.size, 4, 3, 0, 0, 0)
        plte = b''.join(bytes(c) for c in PALETTE)
        trns = b'\x00'  # index 0 fully transparent, the rest opaque
        return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'PLTE', plte) +
                chunk(b'tRNS', trns) + chunk(b'IDAT', zlib.compress(rows, 9)) + chunk(b'IEND', b''))


def module(c, body, screen, glyph, gap, lines, keys):
    """body and screen are inclusive rectangles; glyph is (w, h) of a text
    block, lines the block pattern per text line ('#' block, ' ' blank);
    keys are (x, y, w, h) rectangles."""
    x0, y0, x1, y1 = body
    c.fill(x0, y0, x1, y1, BLACK)                      # outline
    c.fill(x0 + 1, y0 + 1, x1 - 1, y1 - 1, SILVER)     # case
    c.bevel(x0 + 1, y0 + 1, x1 - 1, y1 - 1, WHITE, GREY)
    sx0, sy0, sx1, sy1 = screen
    c.bevel(sx0, sy0, sx1, sy1, GREY, WHITE)           # sunken window
    c.fill(sx0 + 1, sy0 + 1, sx1 - 1, sy1 - 1, DARK_GREEN)
    c.fill(sx0 + 2, sy0 + 2, sx1 - 2, sy1 - 2, LIME)
    gw, gh = glyph
    for n, line in enumerate(lines):
        ty = sy0 + 3 + n * (gh + gap)
        for i, mark in enumerate(line):
            if mark == '#':
                tx = sx0 + 3 + i * (gw + 1)
                c.fill(tx, ty, tx + gw - 1, ty + gh - 1, BLACK)
    for kx, ky, kw, kh in keys:
        c.fill(kx, ky, kx + kw - 1, ky + kh - 1, NAVY)
        c.bevel(kx, ky, kx + kw - 1, ky + kh - 1, WHITE, BLACK)


def icon32():
    c = Canvas(32)
    keys = [(5, 20, 5, 4), (5, 25, 5, 4)] + [(x, 22, 5, 4) for x in (12, 18, 24)]
    module(c, (1, 2, 30, 30), (4, 5, 27, 17), (2, 3), 1,
           ['#### #', '## ###'], keys)
    return c


def icon16():
    c = Canvas(16)
    keys = [(3, 11, 3, 2), (7, 11, 3, 2), (11, 11, 3, 2)]
    module(c, (0, 1, 15, 14), (1, 3, 14, 10), (1, 1), 1, ['### ', '# ##'], keys)
    return c


def xpm(name, canvas):
    lines = ['"%d %d %d 1",' % (canvas.size, canvas.size, len(PALETTE))]
    for key, rgb in zip(XPM_KEYS, PALETTE):
        colour = 'None' if key == ' ' else '#%02X%02X%02X' % rgb
        lines.append('"%s c %s",' % (key, colour))
    lines += ['"%s",' % ''.join(XPM_KEYS[p] for p in row) for row in canvas.px]
    return 'static const char* const %s[] = {\n%s\n};\n' % (name, '\n'.join(lines))


if __name__ == '__main__':
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'host', 'res')
    big, small = icon32(), icon16()
    for name, canvas in (('brellix-32.png', big), ('brellix-16.png', small)):
        with open(os.path.join(out, name), 'wb') as f:
            f.write(canvas.png())
    with open(os.path.join(out, 'brellix_icon.xpm'), 'w') as f:
        f.write('/* XPM */\n/* Written by scripts/draw-icons.py; edit the drawing there. */\n')
        f.write(xpm('brellix_icon_32', big) + xpm('brellix_icon_16', small))
