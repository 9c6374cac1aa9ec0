// The runner's options for a chip firmware (--avr, --wiring, --mhz), checked
// apart from the rest of the command line.
#ifndef BRELLIX_RUNNER_CHIP_OPTIONS_H
#define BRELLIX_RUNNER_CHIP_OPTIONS_H

#include <string>

#include "runner/options.h"

/** Whether the chip options go together and with the others; mhz and size
    are --mhz's and --size's texts (empty when not given), eventMode
    --replay or --emit-events when given. Sets options.mhz and the size;
    false with the one-line error. */
bool CheckChipOptions(RunnerOptions& options, const std::string& mhz, const std::string& size,
    const std::string& eventMode, std::string& error);

#endif
