// The ELF check of a chip firmware (brellix-run --avr, brellix --avr): an AVR
// ELF that a chip can be flashed with, refused with one line otherwise.
#ifndef BRELLIX_CHIP_CHIP_ELF_H
#define BRELLIX_CHIP_CHIP_ELF_H

#include <string>

/** Whether path is an ELF file for AVR; else error names it and says why. */
bool CheckAvrElf(const std::string& path, std::string& error);

#endif
