// The pipe between the runner and the chip host (brellix-simavr --chip): what
// each side writes, so both read it from one place. Plain text, one line each
// way per command, so a session can be typed by hand.
//
// Started as: brellix-simavr --chip FILE.elf [--wiring NAME|LINE] [--mhz N]
// [--size COLSxROWS] [--strict] [--gdb PORT] [--vcd FD] NAME one of CHIP_WIRINGS, LINE a wiring as
// FormatChipWiring writes it (chip_wiring.h: "bus=4 reference=5000 rs=PB0
// ... plus=adc0:500 ..."); --size the module's size (16x2, 20x4, ...) over
// the wiring's display; --strict: run and wait stop at an access the module
// drops or a write whose timing it cannot take; --gdb: avr-gdb attaches on
// 127.0.0.1:PORT (tools/simavr/gdb_stub.h), the chip held before its first
// instruction until it does; --vcd: the wired signals' value change dump
// into descriptor FD (tools/simavr/pin_trace.h), whole up to each answer.
// The host answers "ready MHZ NAME" (or "ready MHZ
// described") once the ELF is loaded, or writes one line on stderr and exits
// 2 (an unreadable ELF, a bad argument, a wiring it cannot build, a port it
// cannot listen on).
//
// Runner to host, one command a line:
//   run NS           run the chip NS nanoseconds of its own time (at least:
//                    its time moves by whole cycles)
//   wait NS          run until the panel shows something else or the
//                    firmware sends on its serial port, at most NS ns
//   key NAME down    hold a key: a key's name (a pad key's label too) or a
//                    keypad key's legend (error if the wiring has none)
//   key NAME up      let it go
//   turn NAME cw     one transition of an encoder's quadrature, clockwise
//   turn NAME ccw    (A changes first) or counter-clockwise
//   voltage NAME MV  the voltage on an analog input
//   write HEX        bytes for the firmware's serial port, two hex digits
//                    each (at most CHIP_WRITE_BYTES_MAX a command)
//   pin PIN          a pin's state (PB5, 13, D13, A0)
//   panel            what the module shows
//   resume           wait until avr-gdb lets a chip it holds go (at once
//                    when it holds none), run on with the run or wait it
//                    held short, then the state
//   quit             end the host (so does the end of its input)
// Host to runner, one line a command:
//   serial HEX
//       before a state line, what the firmware sent on its serial port since
//       the last report (none: no line); wait ends when it sends
//   state T STATE RESETS DROPS KIND CODE AT FAULTS FKIND FNS FAT
//       after run, wait, key, turn, voltage, write and resume: T the chip
//       time in ns; STATE running, halted (avr-gdb holds it: run and wait
//       answer at once, the time where it stopped), crashed, asleep
//       (sleeping with interrupts off) or reset-loop; RESETS
//       how often the chip went back to its reset vector; DROPS the accesses
//       the module dropped while busy, and of the first of them its KIND
//       (0 instruction, 1 data write, 2 data read), CODE and time AT in ns;
//       FAULTS the writes whose timing the module could not take, and of the
//       first its FKIND (1 an E pulse too short, FNS its width; 2 data or RS
//       changed FNS ns before E fell, too late; 3 FNS ns after it, too soon)
//       and time FAT in ns
//   panel LIGHT CELLS DISPLAY CURSOR CGRAM [DISPLAY CURSOR CGRAM]
//       LIGHT lit or dark, the backlight; CELLS two hex digits for each cell
//       the glass has (COLS x ROWS), row 0 first, the codes it shows (0x20
//       where the module shows nothing); then for each controller (two for a
//       40x4, its second the rows 2 and 3): DISPLAY on or off; CURSOR
//       COL,ROW,KIND on the glass (KIND u the underline, b the blinking
//       block, ub both; the blink's phase counts from the module's power-on,
//       CHIP_STARTUP_MS before chip time 0) or - (neither on, or not on the
//       glass); CGRAM 128 hex digits, its 64 bytes of glyph RAM
//   pin STATE        after pin: high or low (driven by the chip), input
//   error TEXT       a line the host did not understand
// Once the chip is no longer running, run and wait return at once and the
// state stays. The chip's time never goes back. Chip time 0 is the chip's
// first instruction; the board, and with it the module, powered on
// CHIP_STARTUP_MS before, while the chip was held in reset.
#ifndef BRELLIX_CHIP_CHIP_PROTOCOL_H
#define BRELLIX_CHIP_CHIP_PROTOCOL_H

#include <stdint.h>

enum : uint32_t {
    CHIP_DEFAULT_MHZ = 16,
    CHIP_MHZ_MIN = 1, /* the clocks a chip host takes, in MHz */
    CHIP_MHZ_MAX = 32,
    CHIP_RESET_LOOP_COUNT = 3,    /* this many resets ... */
    CHIP_RESET_LOOP_MS = 1000,    /* ... within this much chip time are a loop */
    CHIP_KEY_PRESS_MS = 100,      /* press: held this long, then released this long */
    CHIP_COMMAND_LINE_MAX = 1024, /* the longest command the host reads */
    CHIP_WRITE_BYTES_MAX = 256,   /* bytes a write command carries */
    /* How long a board holds its chip in reset after power-on before the
       first instruction (about this on an Uno, as its fuses set it): the
       module's own power-on reset is over by then. */
    CHIP_STARTUP_MS = 65,
};

/** The wirings a chip host knows by name (chip_wiring.cpp), the first the default. */
inline constexpr const char* CHIP_WIRINGS[] = {"keypad-shield", "i2c-0x27", "i2c-0x3f"};

#endif
