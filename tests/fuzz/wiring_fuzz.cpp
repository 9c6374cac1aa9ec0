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
    bool same = a.mcu == b.mcu && a.bus == b.bus && a.address == b.address && a.referenceMv == b.referenceMv
        && std::memcmp(a.pins, b.pins, sizeof a.pins) == 0 && std::memcmp(a.bits, b.bits, sizeof a.bits) == 0;
    same = same && a.keyCount == b.keyCount && a.encoderCount == b.encoderCount && a.keypadCount == b.keypadCount
        && a.analogCount == b.analogCount;
    for (uint8_t k = 0; same && k < a.keyCount; ++k)
        same = std::strcmp(a.keys[k].name, b.keys[k].name) == 0 && a.keys[k].pin == b.keys[k].pin
            && a.keys[k].adc == b.keys[k].adc && a.keys[k].mv == b.keys[k].mv
            && a.keys[k].activeHigh == b.keys[k].activeHigh;
    for (uint8_t e = 0; same && e < a.encoderCount; ++e)
        same = a.encoders[e].a == b.encoders[e].a && a.encoders[e].b == b.encoders[e].b
            && a.encoders[e].steps == b.encoders[e].steps;
    for (uint8_t p = 0; same && p < a.keypadCount; ++p)
        same = std::memcmp(a.keypads[p].legends, b.keypads[p].legends, sizeof a.keypads[p].legends) == 0
            && std::memcmp(a.keypads[p].rows, b.keypads[p].rows, sizeof a.keypads[p].rows) == 0
            && std::memcmp(a.keypads[p].cols, b.keypads[p].cols, sizeof a.keypads[p].cols) == 0;
    for (uint8_t i = 0; same && i < a.analogCount; ++i)
        same = a.analogs[i].adc == b.analogs[i].adc && a.analogs[i].mv == b.analogs[i].mv;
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
    char line[CHIP_WIRING_LINE_MAX];
    FormatChipWiring(wiring, line, sizeof line);
    Require(std::strlen(line) + 1 < sizeof line); /* never cut short */
    ChipWiring back;
    ChipWiringFault parsed;
    Require(ParseChipWiring(line, back, parsed));
    Require(SameWiring(wiring, back));
    char again[CHIP_WIRING_LINE_MAX];
    FormatChipWiring(back, again, sizeof again);
    Require(std::strcmp(line, again) == 0);
    return 0;
}
