// The ELF check of a chip firmware: what the runner and the window refuse
// before any chip host starts, the file read as the chip host will load it
// (chip/avr_image.h), for the chip the run is for.
#include "chip/chip_elf.h"

#include "chip/avr_image.h"
#include "chip/chip_protocol.h"
#include "chip/chip_wiring_file.h"
#include "scenario/file_io.h"

namespace {

/* Read as the scenarios are: a FIFO or a device is refused at once rather
   than waited on, and the file is noted as an input that no report of this
   run may replace. */
bool ReadElf(const std::string& path, std::string& bytes, std::string& error)
{
    if (ReadRegularFile(path, bytes, error, AVR_ELF_SIZE_MAX))
        return true;
    error = path + ": " + error;
    return false;
}

bool CheckImage(const std::string& path, const std::string& bytes, uint8_t mcu, std::string& error)
{
    const ChipMcu& chip = ChipMcuAt(mcu);
    const AvrChip memories = {chip.name, chip.flashSize, chip.eepromSize, chip.ramSize, chip.arch};
    AvrImage image;
    std::string fault;
    if (ReadAvrImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), memories, image, fault))
        return true;
    error = path + ": " + fault;
    return false;
}

} // namespace

bool CheckAvrElf(const std::string& path, uint8_t mcu, std::string& error)
{
    std::string bytes;
    return ReadElf(path, bytes, error) && CheckImage(path, bytes, mcu, error);
}

bool PrepareChipFirmware(const std::string& elf, const std::string& wiring, uint8_t mcu, uint32_t mhz,
    ChipFirmwareRun& run, std::string& error)
{
    std::string bytes;
    if (!ReadElf(elf, bytes, error))
        return false;
    std::string mmcuName;
    uint32_t mmcuHz = 0;
    if (!ReadAvrMmcu(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), mmcuName, mmcuHz))
        return CheckImage(elf, bytes, mcu != CHIP_NONE ? mcu : uint8_t{CHIP_MCU_ATMEGA328P}, error);
    /* Of the .mmcu section, only what a board's chip and crystal are: a
       name we cannot run, or a clock the host cannot keep, is said rather
       than replaced. */
    uint8_t fallback = CHIP_MCU_ATMEGA328P;
    const bool mmcuUnknown = !mmcuName.empty() && ChipMcuOf(mmcuName.c_str()) == CHIP_NONE;
    if (!mmcuName.empty() && !mmcuUnknown)
        fallback = ChipMcuOf(mmcuName.c_str());
    if (mmcuUnknown && mcu == CHIP_NONE && !WiringFileNamesMcu(wiring)) {
        char names[CHIP_WIRING_LINE_MAX];
        ChipMcuNames(names, sizeof names);
        error = elf + ": its .mmcu section names " + mmcuName + ", which is no chip here (" + names + "): give --mcu";
        return false;
    }
    if (mmcuHz != 0 && mhz == 0) {
        if (mmcuHz % 1000000 != 0 || mmcuHz / 1000000 < CHIP_MHZ_MIN || mmcuHz / 1000000 > CHIP_MHZ_MAX) {
            error = elf + ": its .mmcu section sets a clock of " + std::to_string(mmcuHz)
                + " Hz; the chip runs at whole MHz, " + std::to_string(CHIP_MHZ_MIN) + " to "
                + std::to_string(CHIP_MHZ_MAX) + ": give --mhz";
            return false;
        }
        mhz = mmcuHz / 1000000;
    }
    run.mhz = mhz != 0 ? mhz : uint32_t{CHIP_DEFAULT_MHZ};
    return ResolveChipWiring(wiring, run.hostWiring, run.wiring, error, mcu, fallback, &run.notes)
        && CheckImage(elf, bytes, run.wiring.mcu, error);
}
