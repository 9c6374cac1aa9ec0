// What a device offers a scenario's steps, as its file is read: the
// module's size, the keys a step may press (each by its name and the code
// the device takes it by), the encoders it may turn, the analog inputs it
// may set, and whether it has a serial port and pins to check. The engine
// firmware's board is the five keys of the pad on a 16x2; a chip's comes
// from its wiring. Steps the board cannot take are refused where the file
// writes them.
#ifndef BRELLIX_SCENARIO_SCENARIO_BOARD_H
#define BRELLIX_SCENARIO_SCENARIO_BOARD_H

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "module/lcd_geometry.h"

struct BoardKey {
    std::string name;  /* what press takes, as "ok", "start" or "7" */
    std::string alias; /* another name it goes by ("select"); empty for none */
    uint8_t code = 0;  /* what the device's Key takes */
};

struct BoardEncoder {
    std::string name;
    uint8_t steps = 4; /* transitions a detent */
};

struct ScenarioBoard {
    LcdGeometry geometry = LCD_GEOMETRY_16X2;
    std::vector<BoardKey> keys;
    std::vector<BoardEncoder> encoders;
    std::vector<std::string> analogs;
    bool chip = false;                /* a chip: serial, pins and time of its own */
    std::string owner = "the engine"; /* whose keys they are, for messages: "the engine", "the wiring" */
    std::string partId;               /* a diagram's board ("uno"), which expect-pin's part-id names */
    std::string noSerial;             /* a chip without UART0: why serial steps cannot be; else empty */
    /** A pin's name as a step writes it, checked: empty if fine, else why
        not. Unset: the board has no pins to check. */
    std::function<std::string(std::string_view)> checkPin;

    /** The key a name stands for; null for none. */
    const BoardKey* Key(std::string_view name) const;
    /** "ok, cancel, plus, minus or switch": what a press takes, for messages. */
    std::string KeyList() const;
};

/** The engine firmware's board: the pad's five keys, on a 16x2. */
ScenarioBoard EngineBoard();

#endif
