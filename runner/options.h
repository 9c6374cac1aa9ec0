// The runner's command line read into options, with no side effects, so it
// can be checked without starting a process.
#ifndef BRELLIX_RUNNER_OPTIONS_H
#define BRELLIX_RUNNER_OPTIONS_H

#include <cstdint>
#include <string>
#include <vector>

#include "module/lcd_geometry.h"

struct RunnerOptions {
    enum class Mode : uint8_t { Run, Help, Version, Replay, EmitEvents };
    Mode mode = Mode::Run;
    bool trace = false;
    bool traceFailed = false;
    bool quiet = false;
    std::string color = "auto"; /* --color: auto, always or never */
    std::string select;         /* -k */
    std::string junit;          /* --junit FILE */
    std::string artifacts;      /* --artifacts DIR */
    std::string report;         /* --report FILE.html */
    std::string film;           /* --film DIR */
    double timeout = 60;        /* --timeout SECONDS, for each file */
    uint32_t jobs = 1;          /* -j N, --jobs N: files run at once; 0: one per core */
    std::string avr;            /* --avr FILE.elf: a chip firmware instead of the one linked in */
    std::string wiring;         /* --wiring NAME, with --avr */
    uint8_t mcu = 0xFF;         /* --mcu NAME as an index of CHIP_MCUS, with --avr; 0xFF: not given */
    uint32_t mhz = 0;           /* --mhz N, with --avr; 0: not given */
    bool sized = false;         /* --size given, with --avr */
    bool strict = false;        /* --strict, with --avr: a drop or a timing fault fails the scenario */
    bool serial = false;        /* --serial: a chip firmware's serial lines printed as they come */
    uint16_t gdb = 0;           /* --gdb PORT, with --avr: avr-gdb attaches; 0: not given */
    std::string vcd;            /* --vcd FILE, with --avr: the wired signals' value changes */
    LcdGeometry size = LCD_GEOMETRY_16X2;
    std::string look; /* --look, --rom, --colors: empty for the firmware's default */
    std::string rom;
    std::string colors;
    std::vector<std::string> paths;
};

/** Read argv[1..argc) into options; false with the one-line error (for
    "PROG: ERROR / Try 'PROG --help'") when the command line is wrong.
    --help and --version end the reading where they stand. */
bool ParseRunnerOptions(int argc, char** argv, RunnerOptions& options, std::string& error);

#endif
