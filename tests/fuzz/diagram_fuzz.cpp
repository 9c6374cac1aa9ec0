// Fuzzes diagram files (chip/chip_wiring_diagram.h): a diagram comes from
// anyone's browser. The reader refuses it with a placed fault, or hands
// back a wiring that passes the chip host's own check and whose one line
// of text reads back to the same line.
#include <stddef.h>
#include <stdint.h>

#include <cstring>
#include <string>

#include "chip/chip_wiring.h"
#include "chip/chip_wiring_diagram.h"

namespace {

void Require(bool ok)
{
    if (!ok)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ChipWiring wiring;
    DiagramNotes notes;
    ScenarioFault fault;
    if (!ParseDiagramFile(text, wiring, notes, fault)) {
        Require(!fault.message.empty() && fault.line != 0 && fault.col != 0);
        return 0;
    }
    ChipWiringFault checked;
    Require(CheckChipWiring(wiring, checked));
    Require(!notes.boardPart.empty());
    char line[CHIP_WIRING_LINE_MAX];
    FormatChipWiring(wiring, line, sizeof line);
    Require(std::strlen(line) + 1 < sizeof line); /* never cut short */
    ChipWiring back;
    ChipWiringFault parsed;
    Require(ParseChipWiring(line, back, parsed));
    char again[CHIP_WIRING_LINE_MAX];
    FormatChipWiring(back, again, sizeof again);
    Require(std::strcmp(line, again) == 0);
    return 0;
}
