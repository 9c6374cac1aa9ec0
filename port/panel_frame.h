// The panel as text: a framed box of its cells, the same on the host and on
// a board; a board's panel is the engine's 16x2, a host's any module's size
// up to 40x4. Freestanding like the device side: no heap, no library calls.
#ifndef BRELLIX_PANEL_FRAME_H
#define BRELLIX_PANEL_FRAME_H

#include <stdint.h>

enum : uint16_t {
    PANEL_FRAME_LINES = 4,             /* the 16x2 box: top border, row 0, row 1, bottom border */
    PANEL_FRAME_LINE_MAX = 40,         /* bytes of one 16x2 line and its terminator: 2 per cell at most */
    PANEL_FRAME_NOTE_MAX = 32 * 9 + 1, /* " r0c10=00" per cell of a 16x2 and a terminator */
    PANEL_FRAME_WIDE_LINE_MAX = 84,    /* the same for 40 columns */
    PANEL_FRAME_WIDE_NOTE_MAX = 160 * 9 + 1,
};

/** Receives text; not zero-terminated. */
typedef void (*PanelWriteFn)(const char* text, uint32_t len);

/** Line `line` (0 to rows + 1) of the frame of a cols x rows panel into out,
    zero-terminated; returns its length in bytes. A cell outside 0x20-0x7E
    shows as a middle dot (UTF-8), so it cannot pass for text and every line
    is cols + 2 columns wide. */
uint8_t PanelFrameLineOf(const uint8_t* text, uint8_t cols, uint8_t rows, uint8_t line, char* out);
/** The bytes that showed as dots, as " r0c10=00 r1c03=FF", zero-terminated;
    returns its length, 0 when every cell is plain text. */
uint16_t PanelFrameNoteOf(const uint8_t* text, uint8_t cols, uint8_t rows, char* out);

/** The same for the engine's 16x2 panel. */
uint8_t PanelFrameLine(const uint8_t* text, uint8_t line, char* out);
uint16_t PanelFrameNote(const uint8_t* text, char* out);
/** The whole 16x2 frame, each line ending in '\n', the note (if any) after it. */
void PanelFramePrint(const uint8_t* text, PanelWriteFn write);

#endif
