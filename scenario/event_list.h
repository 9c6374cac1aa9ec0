// A scenario as the compact event list that event_replay.h runs, for the
// board images: a key code byte per pressed key, REPLAY_TICK per blink tick;
// expectations and screenshots leave nothing. A wait leaves the ticks the
// host run crosses: up to its first match, or its whole timeout when it
// never matches, found by running the firmware while the list is made.
#ifndef BRELLIX_SCENARIO_EVENT_LIST_H
#define BRELLIX_SCENARIO_EVENT_LIST_H

#include <cstdint>
#include <cstdio>
#include <vector>

#include "scenario/scenario.h"

/** Most events a list may hold: far beyond any board's flash, and still a
    sane amount of memory here. */
constexpr uint32_t EVENT_LIST_MAX = 1u << 24;

/** The events of scenario's steps. A list that would grow past
    EVENT_LIST_MAX is a fault at the step that crosses it. */
bool BuildEventList(const Scenario& scenario, std::vector<uint8_t>& events, ScenarioFault& fault);

/** The events as the body of a C array initializer: decimal bytes, 16 to a
    line, each line ending in a comma; nothing at all for no events. */
void PrintEventInitializer(const std::vector<uint8_t>& events, std::FILE* out);

#endif
