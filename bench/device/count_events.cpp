// Replays the realistic event mix N times (argv[1], default 1000) for
// callgrind to count instructions; only ReplayMix is collected, so start-up
// and set-up do not count.
#include <cstdio>
#include <cstdlib>

#include "event_mix.h"
#include "lcd/lcd_panel.h"
#include "menu/menu_node.h"
#include "port/power_on.h"

namespace {

LcdPanel g_panel; /* store only, like the headless runner's */

__attribute__((noinline)) void ReplayMix(const std::vector<uint8_t>& mix, long rounds)
{
    for (long r = 0; r < rounds; ++r) {
        for (uint8_t event : mix)
            ReplayEvent(event);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const long rounds = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 1000;
    const std::vector<uint8_t> mix = RealisticEventMix();
    DevicePowerOn(&g_panel);
    ReplayMix(mix, rounds);
    std::printf("events %ld\n", rounds * static_cast<long>(mix.size()));
    return 0;
}
