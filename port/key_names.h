// The five keys as every host names them: each key's code, the name that
// scenarios, wiring files, the window's tooltips and the page use, and the
// label a keypad shield prints on it, which scenarios and wirings take too.
// The one table of them; the page gets a copy generated from it
// (web/page_tables.cpp). Constants only, no heap: the chip host compiles it
// as well. Includes the engine's menu/menu_node.h for the codes.
#ifndef BRELLIX_PORT_KEY_NAMES_H
#define BRELLIX_PORT_KEY_NAMES_H

#include <stddef.h>
#include <stdint.h>

#include "menu/menu_node.h"

/** One key of the pad. */
struct PadKey {
    uint8_t code;      /* a MenuKey */
    const char* name;  /* "plus", "minus", "switch", "ok", "cancel" */
    const char* alias; /* the keypad shield's label */
};

/** In the pad's order: plus, minus, switch, ok, cancel, which is the order
    of the window's buttons (and of their labels, KEY_LABEL_*) and of a
    wiring's keys (ChipKey). */
inline constexpr PadKey PAD_KEYS[] = {
    {KEY_PLUS, "plus", "up"},
    {KEY_MINUS, "minus", "down"},
    {KEY_SWITCH, "switch", "right"},
    {KEY_OK, "ok", "select"},
    {KEY_CANCEL, "cancel", "left"},
};
inline constexpr uint8_t PAD_KEY_COUNT = sizeof PAD_KEYS / sizeof PAD_KEYS[0];

/** Whether name is exactly the length bytes at text (no terminator needed). */
inline bool PadKeyNameIs(const char* name, const char* text, size_t length)
{
    size_t i = 0;
    while (i < length && name[i] != '\0' && name[i] == text[i])
        ++i;
    return i == length && name[i] == '\0';
}

/** The key whose name or alias is the length bytes at text; null if none is. */
inline const PadKey* PadKeyNamed(const char* text, size_t length)
{
    for (const PadKey& key : PAD_KEYS)
        if (PadKeyNameIs(key.name, text, length) || PadKeyNameIs(key.alias, text, length))
            return &key;
    return nullptr;
}

#endif
