// <name>-run's main(): the runner (runner_main.cpp, in the runner's library)
// with the firmware's look, which brellix_add_firmware defines.
#include "runner/runner_main.h"

#ifndef BRELLIX_DEFAULT_LOOK /* a runner built outside brellix_add_firmware */
#define BRELLIX_DEFAULT_LOOK "classic"
#define BRELLIX_DEFAULT_ROM "a00"
#define BRELLIX_DEFAULT_COLORS "yellow-green"
#endif

int main(int argc, char** argv)
{
    return RunnerMain(argc, argv, {BRELLIX_DEFAULT_LOOK, BRELLIX_DEFAULT_ROM, BRELLIX_DEFAULT_COLORS});
}
