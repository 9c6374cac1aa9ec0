// The wiring's parts into the scenario's board.
#include "chip/chip_scenario_board.h"

#include "port/key_names.h"

ScenarioBoard ChipScenarioBoard(const ChipWiring& wiring, const LcdGeometry& display)
{
    ScenarioBoard board;
    board.geometry = display;
    board.chip = true;
    board.owner = "the wiring";
    const uint8_t count = ChipPressableCount(wiring);
    for (uint8_t i = 0; i < count; ++i) {
        char name[CHIP_NAME_MAX];
        ChipPressableName(wiring, i, name);
        BoardKey key{name, {}, i};
        for (const PadKey& pad : PAD_KEYS)
            if (key.name == pad.name)
                key.alias = pad.alias; /* a keypad shield's label: "select" for ok */
        board.keys.push_back(key);
    }
    for (uint8_t e = 0; e < wiring.encoderCount; ++e)
        board.encoders.push_back({wiring.encoders[e].name, wiring.encoders[e].steps});
    for (uint8_t a = 0; a < wiring.analogCount; ++a)
        board.analogs.emplace_back(wiring.analogs[a].name);
    const uint8_t mcu = wiring.mcu;
    if (ChipMcuAt(mcu).txd == CHIP_NONE)
        board.noSerial = std::string("the ") + ChipMcuAt(mcu).name + " has no UART0 that libsimavr models";
    board.checkPin = [mcu](std::string_view name) {
        uint8_t pin = CHIP_NONE;
        ChipWiringFault fault;
        return ChipPinOf(std::string(name).c_str(), mcu, pin, fault) ? std::string() : std::string(fault.message);
    };
    return board;
}
