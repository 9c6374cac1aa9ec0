// --wiring diagram.json: a board as the online Arduino simulator's diagram
// file describes it (its parts, and the wires between their pins) read
// into a ChipWiring. Each part's pin is followed along the wires to the
// board's pin it reaches; the module, push buttons, KY-040 encoders,
// membrane keypads and potentiometers become the wiring's module, keys,
// encoders, keypads and analog inputs, named by their ids. Parts of other
// kinds are left unconnected, and said so in one warning. A fault names the
// part or the connection and the field, at its line and column.
#ifndef BRELLIX_CHIP_CHIP_WIRING_DIAGRAM_H
#define BRELLIX_CHIP_CHIP_WIRING_DIAGRAM_H

#include <string>
#include <vector>

#include "chip/chip_wiring.h"
#include "scenario/scenario.h"

/** What a diagram says beside its wiring. */
struct DiagramNotes {
    std::string boardPart;             /* the board's id ("uno"): a scenario's part-id may name it */
    std::vector<std::string> warnings; /* "parts left unconnected: led1 (wokwi-led), ...", each a line */
};

/** Whether --wiring's value names a diagram file: it ends in .json. */
bool IsDiagramFile(const std::string& value);

/** The JSON text of a diagram, checked (as CheckChipWiring checks every
    wiring); false with the fault's line and column (0 when it has none).
    Its board is an ATmega328P's: an mcu (--mcu) naming another chip is
    refused. */
bool ParseDiagramFile(
    const std::string& text, ChipWiring& wiring, DiagramNotes& notes, ScenarioFault& fault, uint8_t mcu = CHIP_NONE);

#endif
