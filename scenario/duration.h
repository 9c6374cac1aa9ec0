// Delays as scenario files write them: a number and a unit, "600ms",
// "1.5s", "24h". The clock counts whole milliseconds.
#ifndef BRELLIX_SCENARIO_DURATION_H
#define BRELLIX_SCENARIO_DURATION_H

#include <cstdint>
#include <string>
#include <string_view>

/** Read text, the value of key ("delay", "timeout"), as a duration into ms.
    On failure returns false and says why in `why`, naming key and text. */
bool ParseDuration(std::string_view key, std::string_view text, uint64_t& ms, std::string& why);

/** ms in the largest unit that writes it whole: "1h", "90s", "250ms". */
std::string FormatDuration(uint64_t ms);

#endif
