// Checking --avr, --wiring and --mhz with the rest of the runner's options.
#include "runner/chip_options.h"

#include "chip/chip_arguments.h"

bool CheckChipOptions(
    RunnerOptions& options, const ChipOptionTexts& texts, const std::string& eventMode, std::string& error)
{
    if (!options.avr.empty() && !eventMode.empty()) {
        error = "--avr does not go with " + eventMode
            + ": the event list is the engine firmware's keys and ticks for its board images, and a chip "
              "firmware is its own image";
        return false;
    }
    if (!options.vcd.empty() && options.avr.empty()) {
        error = "--vcd goes with --avr FILE.elf: it traces the pins of a chip";
        return false;
    }
    if (options.strict && options.avr.empty()) {
        error = "--strict goes with --avr FILE.elf: it checks the timing a chip's pins give the module";
        return false;
    }
    ChipChoices choices;
    if (!CheckChipArguments(
            {options.avr, options.wiring, texts.mhz, options.look, texts.size, texts.gdb, texts.mcu}, choices, error))
        return false;
    options.gdb = choices.gdbPort;
    options.mhz = choices.clocked ? choices.mhz : 0; /* else the ELF's or the default, once it is read */
    options.mcu = choices.mcu;
    options.sized = choices.sized;
    options.size = choices.size;
    return true;
}
