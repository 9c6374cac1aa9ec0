// --wiring for a chip firmware: a wiring's name, or a small YAML file that
// describes the board (the module's bus and pins, each key), read with the
// scenario reader's positions so a fault says FILE:LINE:COL, or a diagram
// file of the online simulator (chip/chip_wiring_diagram.h). What the
// runner hands the chip host is the wiring's one line of text
// (chip/chip_wiring.h).
#ifndef BRELLIX_CHIP_CHIP_WIRING_FILE_H
#define BRELLIX_CHIP_CHIP_WIRING_FILE_H

#include <string>

#include "chip/chip_wiring.h"
#include "chip/chip_wiring_diagram.h"
#include "scenario/scenario.h"

/** Whether --wiring's value names a file rather than a wiring: it has a
    '/' or ends in .yaml, .yml or .json (a diagram). */
bool IsWiringFile(const std::string& value);

/** Whether --wiring's value is a file or the name of a wiring the chip host
    knows; else error says which names there are. */
bool CheckWiringName(const std::string& value, std::string& error);

/** Whether --wiring's value is a file that names its chip (mcu:). */
bool WiringFileNamesMcu(const std::string& value);

/** The YAML text of a wiring file, checked; false with the fault's line
    and column (1-based, 0 when it has none). Its pins are those of chip
    mcu when given (--mcu), else of the file's mcu:, else of fallback. */
bool ParseWiringFile(const std::string& text, ChipWiring& wiring, ScenarioFault& fault, uint8_t mcu = CHIP_NONE,
    uint8_t fallback = CHIP_MCU_ATMEGA328P);

/** --wiring's value (empty: the default) as the chip host's --wiring: a
    name as it is (checked), a file read and written as one line; wiring
    the board it describes (its keys, inputs and module size). False with
    error, "FILE:LINE:COL: what is wrong" for a file. The chip is mcu,
    else a file's mcu:, else fallback (ParseWiringFile); a name on a chip
    other than the ATmega328P is written as its line. A diagram's notes go
    to notes when given, each warning a line "FILE: warning: ...". */
bool ResolveChipWiring(const std::string& value, std::string& hostWiring, ChipWiring& wiring, std::string& error,
    uint8_t mcu = CHIP_NONE, uint8_t fallback = CHIP_MCU_ATMEGA328P, DiagramNotes* notes = nullptr);

#endif
