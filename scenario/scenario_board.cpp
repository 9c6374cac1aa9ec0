// The engine's board, and looking a key up on any board.
#include "scenario/scenario_board.h"

#include "port/key_names.h"

const BoardKey* ScenarioBoard::Key(std::string_view name) const
{
    for (const BoardKey& key : keys)
        if (key.name == name || (!key.alias.empty() && key.alias == name))
            return &key;
    return nullptr;
}

std::string ScenarioBoard::KeyList() const
{
    std::string list;
    for (size_t i = 0; i < keys.size(); ++i) {
        if (i > 0)
            list += i + 1 == keys.size() ? " or " : ", ";
        list += keys[i].name;
    }
    return list.empty() ? "no key" : list;
}

ScenarioBoard EngineBoard()
{
    ScenarioBoard board;
    /* in the order the messages have always listed them */
    for (const uint8_t code : {KEY_OK, KEY_CANCEL, KEY_PLUS, KEY_MINUS, KEY_SWITCH})
        for (const PadKey& key : PAD_KEYS)
            if (key.code == code)
                board.keys.push_back({key.name, key.alias, key.code});
    return board;
}
