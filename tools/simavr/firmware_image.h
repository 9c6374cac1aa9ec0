/* A firmware's ELF as libsimavr is given it: read by our own reader
 * (chip/avr_image.h) into an elf_firmware_t that holds the flash, the
 * EEPROM and the RAM its data takes, and nothing else. No setting an ELF
 * carries in its .mmcu section (a trace file, traced registers, a command
 * or console register) ever reaches avr_load_firmware, so a firmware never
 * chooses a file the host writes. For the C board runner and the chip host. */
#ifndef BRELLIX_TOOLS_SIMAVR_FIRMWARE_IMAGE_H
#define BRELLIX_TOOLS_SIMAVR_FIRMWARE_IMAGE_H

#include <sim_elf.h>

#ifdef __cplusplus
extern "C" {
#endif

/** The firmware in path for the chip avr is (chipName in messages) into
    firmware, zeroed first, its mmcu the chip's name, its frequency left 0
    for the caller. 0, or 2 after one line on stderr: "program: path: what
    is wrong". Release it with FreeFirmwareImage once loaded. */
int LoadFirmwareImage(
    const char* program, const char* path, const avr_t* avr, const char* chipName, elf_firmware_t* firmware);

/** The memory LoadFirmwareImage took; firmware is zeroed. */
void FreeFirmwareImage(elf_firmware_t* firmware);

#ifdef __cplusplus
}

#include "chip/chip_mcu.h"

/** As LoadFirmwareImage, checked against chip's table as the runner checks
    it: its core family and RAM besides the memories avr has. */
int LoadChipFirmware(
    const char* program, const char* path, const avr_t* avr, const ChipMcu& chip, elf_firmware_t* firmware);
#endif

#endif
