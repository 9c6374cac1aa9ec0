// Checking --avr, --wiring and --mhz.
#include "runner/chip_options.h"

#include "chip/chip_protocol.h"
#include "chip/chip_wiring_file.h"

bool CheckChipOptions(RunnerOptions& options, const std::string& mhz, const std::string& eventMode, std::string& error)
{
    if (options.avr.empty()) {
        if (!options.wiring.empty() || !mhz.empty()) {
            error = (options.wiring.empty() ? "--mhz" : "--wiring") + std::string(" goes with --avr FILE.elf");
            return false;
        }
        return true;
    }
    if (!eventMode.empty()) {
        error = "--avr does not go with " + eventMode
            + ": the event list is the engine firmware's keys and ticks for its board images, and a chip "
              "firmware is its own image";
        return false;
    }
    if (!options.look.empty() && options.look != "module") {
        error = "--avr shows the chip's module in the module look, not --look " + options.look;
        return false;
    }
    if (!options.wiring.empty() && !CheckWiringName(options.wiring, error))
        return false;
    options.mhz = CHIP_DEFAULT_MHZ;
    if (!mhz.empty()) {
        const bool digits = mhz.size() <= 2 && mhz.find_first_not_of("0123456789") == std::string::npos;
        const int value = digits ? std::stoi(mhz) : 0;
        if (value < 1 || value > 32) {
            error = "--mhz takes the chip's clock in MHz, 1 to 32, not '" + mhz + "'";
            return false;
        }
        options.mhz = static_cast<uint32_t>(value);
    }
    return true;
}
