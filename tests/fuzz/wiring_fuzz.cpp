// Fuzzes wiring files (chip/chip_wiring_file.h): a board's YAML comes from
// anyone. The reader refuses it with a fault, or hands back a wiring that
// passes the chip host's own check; that wiring's one line of text reads
// back to the same wiring, which writes the same line again.
#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <string>

#include "chip/chip_wiring.h"
#include "chip/chip_wiring_file.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

bool SameWiring(const ChipWiring& a, const ChipWiring& b)
{
    bool same = a.bus == b.bus && a.address == b.address && a.referenceMv == b.referenceMv
        && std::memcmp(a.pins, b.pins, sizeof a.pins) == 0 && std::memcmp(a.bits, b.bits, sizeof a.bits) == 0;
    for (uint8_t k = 0; k < CHIP_KEY_COUNT; ++k)
        same = same && a.keys[k].pin == b.keys[k].pin && a.keys[k].adc == b.keys[k].adc && a.keys[k].mv == b.keys[k].mv;
    return same;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ChipWiring wiring;
    ScenarioFault fault;
    if (!ParseWiringFile(text, wiring, fault)) {
        Require(!fault.message.empty());
        return 0;
    }
    ChipWiringFault checked;
    Require(CheckChipWiring(wiring, checked));
    char line[512];
    FormatChipWiring(wiring, line, sizeof line);
    Require(std::strlen(line) + 1 < sizeof line); /* never cut short */
    ChipWiring back;
    ChipWiringFault parsed;
    Require(ParseChipWiring(line, back, parsed));
    Require(SameWiring(wiring, back));
    char again[512];
    FormatChipWiring(back, again, sizeof again);
    Require(std::strcmp(line, again) == 0);
    return 0;
}
