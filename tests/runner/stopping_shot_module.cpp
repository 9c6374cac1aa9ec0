// A screenshot module whose drawing stops the device dead, as a fault in a
// firmware would: a runner copied beside it shows how a crash is reported.
#include <csignal>

#include "scenario/screenshot_module.h"

int BrellixShotDraw(const uint8_t*, ShotPngFn, void*, char*, size_t)
{
    std::raise(SIGKILL);
    return SHOT_ERROR;
}

int BrellixShotCompare(const uint8_t*, const char*, size_t, const char*, ShotPngFn, void*, char*, size_t)
{
    std::raise(SIGKILL);
    return SHOT_ERROR;
}
