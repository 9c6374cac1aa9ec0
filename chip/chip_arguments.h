// The chip options of a command line (--avr, --mcu, --wiring, --mhz beside --look),
// checked once for the runner and the window alike.
#ifndef BRELLIX_CHIP_CHIP_ARGUMENTS_H
#define BRELLIX_CHIP_CHIP_ARGUMENTS_H

#include <cstdint>
#include <string>

#include "module/lcd_geometry.h"

/** The options as given; empty for one not given. */
struct ChipArguments {
    std::string avr;    /* --avr FILE.elf */
    std::string wiring; /* --wiring NAME|FILE */
    std::string mhz;    /* --mhz N, as typed */
    std::string look;   /* --look */
    std::string size;   /* --size COLSxROWS */
    std::string gdb;    /* --gdb PORT */
    std::string mcu;    /* --mcu NAME */
};

/** The chip options checked: the clock in MHz and, when --size gave one,
    the module's size (else the wiring's stands). */
struct ChipChoices {
    uint32_t mhz = 0;
    bool sized = false;
    LcdGeometry size = LCD_GEOMETRY_16X2;
    uint16_t gdbPort = 0; /* 0: not given */
    uint8_t mcu = 0xFF;   /* an index of CHIP_MCUS; 0xFF (CHIP_NONE): not given */
    bool clocked = false; /* --mhz given: over a .mmcu section's clock */
};

/** Whether they go together: without --avr none of the chip's own; with it
    the module look only, a chip of CHIP_MCUS, a wiring's name or a file, a clock of
    CHIP_MHZ_MIN to CHIP_MHZ_MAX MHz (the default when not given), a size of
    the module's sizes, a TCP port of 1-65535 for avr-gdb. False with the
    one-line error. */
bool CheckChipArguments(const ChipArguments& arguments, ChipChoices& choices, std::string& error);

/** Whether avr-gdb's port can be listened on at 127.0.0.1 now, asked before
    anything starts; false with the one-line error. */
bool GdbPortFree(uint16_t port, std::string& error);

#endif
