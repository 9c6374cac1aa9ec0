// The panel as text: a framed 16x2 box, the same on the host and on a
// board. Freestanding like the device side: no heap, no library calls.
#ifndef BRELLIX_PANEL_FRAME_H
#define BRELLIX_PANEL_FRAME_H

#include <stdint.h>

enum : uint16_t {
    PANEL_FRAME_LINES = 4,             /* top border, row 0, row 1, bottom border */
    PANEL_FRAME_LINE_MAX = 40,         /* bytes of one line and its terminator: 2 per cell at most */
    PANEL_FRAME_NOTE_MAX = 32 * 9 + 1, /* " r0c10=00" per cell and a terminator */
};

/** Receives text; not zero-terminated. */
typedef void (*PanelWriteFn)(const char* text, uint32_t len);

/** Line `line` (0-3) of the frame into out, zero-terminated; returns its
    length in bytes. A cell outside 0x20-0x7E shows as a middle dot (UTF-8),
    so it cannot pass for text and every line is 18 columns wide. */
uint8_t PanelFrameLine(const uint8_t* text, uint8_t line, char* out);
/** The bytes that showed as dots, as " r0c10=00 r1c03=FF", zero-terminated;
    returns its length, 0 when every cell is plain text. */
uint16_t PanelFrameNote(const uint8_t* text, char* out);
/** The whole frame, each line ending in '\n', the note (if any) after it. */
void PanelFramePrint(const uint8_t* text, PanelWriteFn write);

#endif
