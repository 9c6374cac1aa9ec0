// The chip host's answers as the hosts read them (chip_protocol.h): its state
// line and its panel line, parsed into plain structs. Pure functions on any
// text, so the lines can be fuzzed without a host.
#ifndef BRELLIX_CHIP_CHIP_LINES_H
#define BRELLIX_CHIP_CHIP_LINES_H

#include <cstdint>
#include <string>

#include "lcd/lcd_panel.h"
#include "module/lcd_controller.h"

/** The chip as the host last reported it. */
struct ChipStatus {
    uint64_t ns = 0; /* chip time */
    std::string state = "running";
    uint32_t resets = 0;
    uint32_t drops = 0; /* accesses the module dropped while busy */
    uint32_t dropKind = 0;
    uint32_t dropCode = 0;
    uint64_t dropNs = 0; /* when the first of them came */
};

/** What the module shows. */
struct ChipPanel {
    uint8_t cells[LCD_CELLS] = {};
    bool displayOn = false;
    uint8_t cgram[LCD_CGRAM_SIZE] = {};
    bool cursorShown = false; /* the underline or the blink is on, at cursorCol, cursorRow */
    uint8_t cursorCol = 0;
    uint8_t cursorRow = 0;
    bool underline = false;
    bool blink = false;

    bool operator==(const ChipPanel& other) const;
    bool operator!=(const ChipPanel& other) const { return !(*this == other); }
};

/** "state T STATE RESETS DROPS KIND CODE AT" into status; false, status
    untouched, for any other line. */
bool ParseStateLine(const std::string& line, ChipStatus& status);

/** "panel DISPLAY CURSOR CELLS CGRAM" into panel; false, panel untouched,
    for any other line. */
bool ParsePanelLine(const std::string& line, ChipPanel& panel);

#endif
