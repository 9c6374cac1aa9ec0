// The event streams the device benchmarks replay: a user's session of keys
// between blink ticks, and the worst single event, a full screen redraw.
#ifndef BRELLIX_BENCH_EVENT_MIX_H
#define BRELLIX_BENCH_EVENT_MIX_H

#include <cstdint>
#include <vector>

#include "port/event_replay.h"

/** A tour that opens every parameter screen, edits, crosses both bounds,
    stores and abandons; about two ticks per key, as a person presses them. */
inline std::vector<uint8_t> RealisticEventMix()
{
    const uint8_t T = REPLAY_TICK;
    std::vector<uint8_t> mix = {KEY_OK, T, T};
    for (uint8_t entry = 0; entry < 6; ++entry) {
        const uint8_t step = entry % 2 == 0 ? KEY_PLUS : KEY_MINUS;
        mix.insert(mix.end(), {KEY_OK, T, T, step, T, step, T, T});
        for (int i = 0; i < 7; ++i) /* into the bound and the error screen */
            mix.insert(mix.end(), {step, T});
        mix.insert(mix.end(), {KEY_OK, T, T, KEY_SWITCH, T, entry % 3 == 0 ? KEY_CANCEL : KEY_OK, T, KEY_PLUS, T});
    }
    mix.insert(mix.end(), {KEY_CANCEL, T, T});
    return mix;
}

#endif
