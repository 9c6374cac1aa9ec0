// The runner's options for a chip firmware (--avr, --mcu, --wiring, --mhz), checked
// apart from the rest of the command line.
#ifndef BRELLIX_RUNNER_CHIP_OPTIONS_H
#define BRELLIX_RUNNER_CHIP_OPTIONS_H

#include <string>

#include "runner/options.h"

/** The chip options' texts as typed, each empty when not given. */
struct ChipOptionTexts {
    std::string mhz;
    std::string size;
    std::string gdb;
    std::string mcu;
};

/** Whether the chip options go together and with the others; eventMode
    --replay or --emit-events when given. Sets options.mhz (0 when not
    given), the chip, the size and the gdb port; false with the one-line error. */
bool CheckChipOptions(
    RunnerOptions& options, const ChipOptionTexts& texts, const std::string& eventMode, std::string& error);

#endif
