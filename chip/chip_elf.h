// The ELF check of a chip firmware (brellix-run --avr, brellix --avr): an AVR
// ELF that the chip can be flashed with, refused with one line otherwise;
// and the chip, clock and wiring a run of it is for, chosen once for the
// runner and the window alike.
#ifndef BRELLIX_CHIP_CHIP_ELF_H
#define BRELLIX_CHIP_CHIP_ELF_H

#include <cstdint>
#include <string>

#include "chip/chip_wiring.h"
#include "chip/chip_wiring_diagram.h"

/** Whether path is an ELF file for AVR that chip mcu (CHIP_MCUS) runs:
    its core family, flash, RAM and EEPROM; else error names it and says why. */
bool CheckAvrElf(const std::string& path, uint8_t mcu, std::string& error);

/** What a chip firmware's run is for. */
struct ChipFirmwareRun {
    std::string hostWiring; /* the chip host's --wiring: a name, or the wiring's line */
    ChipWiring wiring;      /* its mcu the chip */
    uint32_t mhz = 0;
    DiagramNotes notes; /* a diagram's board part and warnings */
};

/** The chip: mcu (--mcu; CHIP_NONE when not given) over the wiring file's
    mcu: over the ELF's .mmcu section over the ATmega328P; the clock: mhz
    (--mhz; 0 when not given) over the .mmcu's over CHIP_DEFAULT_MHZ. Then
    the ELF checked for that chip. False with the one-line error. */
bool PrepareChipFirmware(const std::string& elf, const std::string& wiring, uint8_t mcu, uint32_t mhz,
    ChipFirmwareRun& run, std::string& error);

#endif
