// The chip options of a command line (--avr, --wiring, --mhz beside --look),
// checked once for the runner and the window alike.
#ifndef BRELLIX_CHIP_CHIP_ARGUMENTS_H
#define BRELLIX_CHIP_CHIP_ARGUMENTS_H

#include <cstdint>
#include <string>

/** The options as given; empty for one not given. */
struct ChipArguments {
    std::string avr;    /* --avr FILE.elf */
    std::string wiring; /* --wiring NAME|FILE */
    std::string mhz;    /* --mhz N, as typed */
    std::string look;   /* --look */
};

/** Whether they go together: without --avr none of the chip's own; with it
    the module look only, a wiring's name or a file, a clock of
    CHIP_MHZ_MIN to CHIP_MHZ_MAX MHz, whose value goes into mhz (the default
    when not given). False with the one-line error. */
bool CheckChipArguments(const ChipArguments& arguments, uint32_t& mhz, std::string& error);

#endif
