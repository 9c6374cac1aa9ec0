// The whole of a runner but main(): a firmware's <name>-run is its main.cpp,
// which hands over the look brellix_add_firmware gave the firmware.
#ifndef BRELLIX_RUNNER_RUNNER_MAIN_H
#define BRELLIX_RUNNER_RUNNER_MAIN_H

/** The firmware's look when no option names one: names as --look, --rom and
    --colors take them, checked by brellix_add_firmware. */
struct RunnerDefaults {
    const char* look = "classic";
    const char* rom = "a00";
    const char* colors = "yellow-green";
};

/** Parse the command line, run it and end the process's run; returns the
    exit status when it does not end the process itself. */
int RunnerMain(int argc, char** argv, const RunnerDefaults& defaults);

#endif
