// A chip's wiring as the board a scenario is read for: the module's size,
// every key and keypad legend a press takes (by its code, its place among
// what the wiring can press), its encoders, its analog inputs, its pins.
#ifndef BRELLIX_CHIP_CHIP_SCENARIO_BOARD_H
#define BRELLIX_CHIP_CHIP_SCENARIO_BOARD_H

#include "chip/chip_wiring.h"
#include "scenario/scenario_board.h"

/** wiring's board with a module of display (--size over the wiring's). */
ScenarioBoard ChipScenarioBoard(const ChipWiring& wiring, const LcdGeometry& display);

#endif
