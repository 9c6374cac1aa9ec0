// The chip options' rules.
#include "chip/chip_arguments.h"

#include "chip/chip_protocol.h"
#include "chip/chip_wiring_file.h"

bool CheckChipArguments(const ChipArguments& arguments, ChipChoices& choices, std::string& error)
{
    uint32_t& mhz = choices.mhz;
    mhz = CHIP_DEFAULT_MHZ;
    if (arguments.avr.empty()) {
        if (!arguments.wiring.empty() || !arguments.mhz.empty()) {
            error = (arguments.wiring.empty() ? "--mhz" : "--wiring") + std::string(" goes with --avr FILE.elf");
            return false;
        }
        if (!arguments.size.empty()) {
            error = "--size goes with --avr FILE.elf: an engine firmware's panel is 16x2";
            return false;
        }
        return true;
    }
    if (!arguments.size.empty()) {
        if (!ParseLcdGeometry(arguments.size.c_str(), &choices.size)) {
            error = "--size takes one of " + std::string(g_lcdGeometryNames) + ", not '" + arguments.size + "'";
            return false;
        }
        choices.sized = true;
    }
    if (!arguments.look.empty() && arguments.look != "module") {
        error = "--avr shows the chip's module in the module look, not --look " + arguments.look;
        return false;
    }
    if (!arguments.wiring.empty() && !CheckWiringName(arguments.wiring, error))
        return false;
    if (arguments.mhz.empty())
        return true;
    const std::string& text = arguments.mhz;
    const bool digits = text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
    const uint32_t value = digits ? static_cast<uint32_t>(std::stoul(text)) : 0;
    if (value < CHIP_MHZ_MIN || value > CHIP_MHZ_MAX) {
        error = "--mhz takes the chip's clock in MHz, " + std::to_string(CHIP_MHZ_MIN) + " to "
            + std::to_string(CHIP_MHZ_MAX) + ", not '" + text + "'";
        return false;
    }
    mhz = value;
    return true;
}
