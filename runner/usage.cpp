// The runner's --help text: its modes, options, output and exit statuses.
#include "runner/usage.h"

#include <cerrno>
#include <cstdio>

namespace {

/* After the usage lines, which name the program. */
const char USAGE[] = R"(Run scenario files against the firmware with no window: keys are
pressed and blink ticks fall on a virtual clock (a tick every 300 ms, the
first with phase 0), and expectations compare the panel's 32 bytes.

A PATH is a scenario file, a folder (every *.yaml and *.yml below it, in
sorted order) or - (a scenario on standard input, named <stdin>). A PATH
that does not exist or a folder with no scenario is an error, and nothing
runs.

Each file runs from a fresh start (the firmware as loaded, a panel of
spaces, MenuSetup, the clock at 0; each run is a process of its own) and
prints "PASS name", "FAIL name", or "ERROR name" when it could not run to
its end. A failed step prints "FILE:LINE: expect-lcd "its name" failed at
t=1.500s" with what was expected and what was found, and ends that
scenario; the other files still run. A file that is not a valid scenario
prints "FILE:LINE:COL: what is wrong" on stderr and nothing of it runs. The
last line is the count: "N passed, M failed", then ", K errors" for files
that could not be read, were invalid, could not take a screenshot, or
whose device crashed, exited or ran past --timeout, and ", D deselected"
for files that -k left out.
Screenshot paths are relative to the scenario file; taking a screenshot
loads Qt (offscreen), nothing else does.

A scenario file (YAML):
  name: Edit Parameter2       required
  version: 1                  required
  author: anyone              optional
  steps:                      each a map of one command and an optional name
    - press: ok               or [plus, ok]: ok, cancel, plus, minus, switch
                              (or select, left, up, down, right)
    - hold: {key: ok, for: 2s}  the key once; on a chip, held for 2 s
    - delay: 600ms            every tick in (now, now + 600 ms]; ms, s, min, h
    - tick: 2                 on to the next tick time, twice
    - expect-lcd: ["Parameter2:", "       20"]      rows padded to 16
    - expect-text: {row: 1, col: 7, text: "20"}
    - wait-lcd: {lcd: ["Parameter2:", "       20"], timeout: 1s}
    - wait-text: {row: 1, col: 7, text: "20", timeout: 900ms}
    - take-screenshot: {save-to: out/p2.png}       or {compare-with: ...}
  A wait checks the panel now and after each tick within its timeout (a
  delay, more than 0) and passes at the first match, the clock staying
  there; at the timeout it fails as an expectation does.
  "\x00"-"\xFF" (and U+0000-U+00FF) in strings are the cell bytes 0-255.

Options:
  -k TEXT             run only the scenarios whose name or file name holds
                      TEXT; the others count as deselected
  -q, --quiet         print only failures, errors and the closing count
  --trace             after each step print the virtual time, the step and the
                      panel as a framed 16x2 box (bytes outside 0x20-0x7E show
                      as a middle dot, named in a note line below the box)
  --trace-failed      the same, but only for a failed scenario, up to the
                      failed step, printed before its failure
  --junit FILE        write a JUnit XML report of the run to FILE (whole, or
                      not at all)
  --artifacts DIR     write every .actual.png and each failed scenario's trace
                      (its path with .trace added, and with --avr its pins'
                      dump with .vcd; stdin as _stdin.trace,
                      _stdin-2.trace...) under DIR, created if missing, at
                      the path the file has from here (.. as _up, a name
                      starting with _ with one more), instead of beside the
                      golden image
  --report FILE.html  write the run as one HTML page to FILE (whole, or not
                      at all, its folder made if missing): the count and a
                      row per file, then each scenario's steps with their
                      times and the panel after each, drawn in the run's
                      look; a failed step beside what it expected, the
                      differing cells marked, a failed wait's panels, the
                      screenshots; failed scenarios open. It reads offline
                      and fetches nothing
  --film DIR          write an animated GIF of each scenario's panel under
                      DIR, at its path as --artifacts names a trace but
                      with .gif added: every change a frame on the
                      device's time, in the module look; a panel shown for
                      no time gets 0.2 s, a hold past 3 s and a step past
                      5 s are cut short, a clock in the corner marking
                      each cut
  --color=WHEN        PASS and FAIL in colour: auto (on a terminal, unless
                      NO_COLOR is set), always or never; auto by default
  --look LOOK         classic (the panel's 32 bytes drawn as text) or module
                      (the firmware drives a model of the module through its
                      4-bit driver; screenshots are the module's 395x83 glass,
                      traces and failures name custom glyphs and the
                      cursor); the firmware's LOOK by default
  --rom ROM           the module's character ROM: a00 or a02
  --colors COLORS     the module's glass: yellow-green or blue
  -j [N], --jobs N    run N files at once (-j alone or 0: one per core, at
                      most 256), each still from a fresh start in a process
                      of its own (a chip file with a chip host of its own),
                      within its own --timeout; what is printed and written,
                      and the exit status, are as when they run one by one
  --timeout SECONDS   stop a file's device after SECONDS of real time (60 by
                      default, decimals allowed): the file is an error that
                      names the step it was in, and the next file runs
  --replay FILE       turn FILE's steps into an event list (a key code byte per
                      pressed key, a tick per blink tick that a delay, tick or
                      wait crosses; checks and screenshots leave nothing) and
                      replay it as the board images do, printing the panel
                      after each event
  --emit-events FILE  print that event list as the body of a C array
                      initializer: decimal bytes, 16 a line, each line ending in
                      a comma; 1-5 are key codes (ok, cancel, plus, minus,
                      switch), 128 is a blink tick; nothing for no events
  --avr FILE.elf      run the scenarios on an AVR chip's firmware instead, in
                      the chip host (brellix-simavr, beside this program or
                      in its lib/brellix/), on the chip's own time: press
                      holds each key 100 ms and lets go for 100 ms, hold
                      holds it for its time, delay and waits run the chip,
                      checks compare the codes the module shows,
                      take-screenshot draws its glass in the module look
                      (--rom, --colors; a00 and yellow-green by default);
                      tick is refused. A crash, a sleep with
                      interrupts off or a reset loop is an error with the
                      chip's time; the module dropping accesses while busy,
                      a warning. Traces are on the chip's time. Not with
                      --replay or --emit-events
  --wiring NAME|FILE  with --avr: keypad-shield (the default), i2c-0x27,
                      i2c-0x3f, or a wiring file: a path with a '/' or
                      ending .yaml or .yml, or a diagram of the online
                      simulator, FILE.json (docs/chips.md)
  --mcu NAME          with --avr: the chip, over a wiring file's mcu: and the
                      ELF's .mmcu section (the ATmega328P without them):
                      atmega328p, atmega168, atmega88, atmega48, atmega2560,
                      atmega1280, atmega1284p, atmega644p, atmega324p,
                      atmega164p, attiny84 or attiny85 (docs/chips.md)
  --mhz N             with --avr: the chip's clock, 1-32 MHz (the .mmcu
                      section's, else 16)
  --size COLSxROWS    with --avr: the module's size, over the wiring's: 8x1,
                      8x2, 16x1, 16x1-split, 16x2 (the default), 16x4, 20x1,
                      20x2, 20x4, 24x2, 40x1, 40x2 or 40x4; scenarios then
                      expect as many rows and columns
  --serial            with --avr: print what the firmware sends on its serial
                      port, each line behind "serial| " (traces and the
                      JUnit report's system-out hold it anyway)
  --strict            with --avr: an access the module dropped as busy, an E
                      pulse shorter than 230 ns, or data that changed within
                      80 ns before or 10 ns after E fell fails the scenario
                      at that moment (expect-no-drops checks the same at one
                      point without it)
  --gdb PORT          with --avr and one scenario file: hold the chip before
                      its first instruction until avr-gdb attaches on
                      127.0.0.1:PORT (the loopback address only; "waiting
                      for avr-gdb on 127.0.0.1:PORT" is said on stderr),
                      then run the scenario on chip time while avr-gdb
                      sets breakpoints and watchpoints, steps, reads and
                      writes registers and memory. The chip's time stands
                      still while avr-gdb holds it, and the run has no
                      real-time limit (not with --timeout); once avr-gdb
                      detaches the chip runs on freely. A failure's trace
                      (--trace-failed, --artifacts) is of a run without it
  --vcd FILE          with --avr and one scenario file: write the wired
                      signals as a value change dump (VCD, for GTKWave or
                      PulseView) to FILE, on chip time in ns: the module's
                      rs, rw, e, e2, d0-d7 and backlight on the chip's pins
                      (on a backpack, its outputs P0-P7 by the same names),
                      and each key's button, key_ok and so on, 0 while
                      held; written whole at the scenario's end, refused
                      before anything runs where --junit would be. With
                      several files, --artifacts DIR keeps each failed
                      chip scenario's dump beside its trace (FILE.vcd)
  -h, --help          print this help and exit
  --version           print the version and exit
  The event list runs the firmware to learn where each wait ends: at its
  first match, or at its timeout when nothing matches (a failed wait, like a
  failed check, does not stop the list).

Files read must be regular files of at most 256 MiB; images, traces and
reports are written whole into a temporary file and renamed over their name,
which must be missing or a regular file that the run does not read: a
device, a FIFO, a folder, a scenario or a golden image (however named) is
refused, a --junit, --report or --vcd FILE (and a --film DIR that is no folder)
before anything runs, a save-to image before its scenario runs. A scenario's virtual time is at most 366 days, a wait
counting its whole timeout.

Exit status: 0 every scenario passed; 1 an expectation failed; 2 the
environment or the input: a file could not be read or is not a valid
scenario, a screenshot could not be taken, a device crashed, exited or ran
past --timeout, -k selected no scenario, a file or the output could not (or
may not) be written, memory ran out, or the command line is wrong (2 wins
over 1 when both happen).
)";

} // namespace

void PrintUsage()
{
    const char* name = program_invocation_short_name;
    std::printf(
        "Usage: %s [OPTIONS] PATH...\n       %s [--timeout SECONDS] --replay FILE\n"
        "       %s [--timeout SECONDS] --emit-events FILE\n"
        "       %s --avr FILE.elf [--mcu NAME] [--wiring NAME|FILE] [--mhz N] [--size COLSxROWS] [--strict] [OPTIONS] "
        "PATH...\n"
        "       %s --avr FILE.elf [--gdb PORT] [--vcd FILE] [OPTIONS] FILE\n",
        name, name, name, name, name);
    std::fputs(USAGE, stdout);
}
