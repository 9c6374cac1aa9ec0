// The chip host's answers as the hosts read them (chip_protocol.h): its state
// line and its panel line, parsed into plain structs. Pure functions on any
// text, so the lines can be fuzzed without a host.
#ifndef BRELLIX_CHIP_CHIP_LINES_H
#define BRELLIX_CHIP_CHIP_LINES_H

#include <cstdint>
#include <string>

#include "module/lcd_geometry.h"
#include "scenario/device.h"

/** The chip as the host last reported it. */
struct ChipStatus {
    uint64_t ns = 0;               /* chip time */
    std::string state = "running"; /* or halted (avr-gdb holds it), crashed, asleep, reset-loop */
    uint32_t resets = 0;
    uint32_t drops = 0; /* accesses the module dropped while busy */
    uint32_t dropKind = 0;
    uint32_t dropCode = 0;
    uint64_t dropNs = 0; /* when the first of them came */
    TimingFaults timing; /* what the module's pins did too fast */

    /** avr-gdb holds the chip: it runs again when avr-gdb lets it go. */
    bool Held() const { return state == "halted"; }
};

/** "state T STATE RESETS DROPS KIND CODE AT FAULTS FKIND FNS FAT" into
    status; false, status untouched, for any other line. */
bool ParseStateLine(const std::string& line, ChipStatus& status);

/** "panel LIGHT CELLS DISPLAY CURSOR CGRAM [DISPLAY CURSOR CGRAM]" of a
    module of geometry (the second controller's for a 40x4) into panel, a
    module's glass; false, panel untouched, for any other line. */
bool ParsePanelLine(const std::string& line, const LcdGeometry& geometry, PanelView& panel);

/** "serial HEX": the bytes appended to bytes; false, bytes untouched, for
    any other line. */
bool ParseSerialLine(const std::string& line, std::string& bytes);

#endif
