// Framed panel text.
#include "port/panel_frame.h"

#include "lcd/lcd_panel.h"

namespace {

bool IsPlain(uint8_t ch)
{
    return ch >= 0x20 && ch <= 0x7E;
}

char HexDigit(uint8_t nibble)
{
    return static_cast<char>(nibble < 10 ? '0' + nibble : 'A' + (nibble - 10));
}

} // namespace

uint8_t PanelFrameLineOf(const uint8_t* text, uint8_t cols, uint8_t rows, uint8_t line, char* out)
{
    uint8_t n = 0;
    const bool border = line == 0 || line == rows + 1;
    out[n++] = border ? '+' : '|';
    for (uint8_t col = 0; col < cols; ++col) {
        const uint8_t ch = border ? uint8_t('-') : text[(line - 1) * cols + col];
        if (IsPlain(ch)) {
            out[n++] = static_cast<char>(ch);
        } else {
            out[n++] = static_cast<char>(0xC2); /* U+00B7 MIDDLE DOT */
            out[n++] = static_cast<char>(0xB7);
        }
    }
    out[n++] = border ? '+' : '|';
    out[n] = '\0';
    return n;
}

uint16_t PanelFrameNoteOf(const uint8_t* text, uint8_t cols, uint8_t rows, char* out)
{
    uint16_t n = 0;
    for (uint8_t row = 0; row < rows; ++row) {
        for (uint8_t col = 0; col < cols; ++col) {
            const uint8_t ch = text[row * cols + col];
            if (IsPlain(ch))
                continue;
            out[n++] = ' ';
            out[n++] = 'r';
            out[n++] = static_cast<char>('0' + row);
            out[n++] = 'c';
            out[n++] = static_cast<char>('0' + col / 10);
            out[n++] = static_cast<char>('0' + col % 10);
            out[n++] = '=';
            out[n++] = HexDigit(static_cast<uint8_t>(ch >> 4));
            out[n++] = HexDigit(ch & 0x0F);
        }
    }
    out[n] = '\0';
    return n;
}

uint8_t PanelFrameLine(const uint8_t* text, uint8_t line, char* out)
{
    return PanelFrameLineOf(text, LCD_COLS, LCD_ROWS, line, out);
}

uint16_t PanelFrameNote(const uint8_t* text, char* out)
{
    return PanelFrameNoteOf(text, LCD_COLS, LCD_ROWS, out);
}

void PanelFramePrint(const uint8_t* text, PanelWriteFn write)
{
    char buf[PANEL_FRAME_NOTE_MAX + 2];
    for (uint8_t line = 0; line < PANEL_FRAME_LINES; ++line) {
        uint8_t len = PanelFrameLine(text, line, buf);
        buf[len++] = '\n';
        write(buf, len);
    }
    uint16_t noteLen = PanelFrameNote(text, buf);
    if (noteLen != 0) {
        buf[noteLen++] = '\n';
        write(buf, noteLen);
    }
}
