#!/usr/bin/env python3
"""brellix-run --vcd: the wired signals' value change dump, read back.

Usage: vcd_case.py RUN ELVES SOURCE WORK

Each dump is parsed as a viewer would: its header (timescale 1 ns), every
wired signal declared by its role, and E's edges at the moments the module
itself reports: the drop it warns of falls on an edge of E, the E pulse
--strict measures is that wide there, and a backpack's E falls once for
each nibble the counter's driver sends.
"""
import os
import re
import subprocess
import sys

RUN, ELVES, SOURCE, WORK = sys.argv[1:5]
os.makedirs(WORK, exist_ok=True)


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def parse(path):
    """(timescale, {name: code}, {code: [(ns, level)]}, end ns) of a VCD."""
    text = open(path).read()
    header, _, body = text.partition("$enddefinitions $end")
    timescale = re.search(r"\$timescale\s+(\S+)\s+\$end", header)
    names = {name: code for code, name in re.findall(r"\$var wire 1 (\S+) (\S+) \$end", header)}
    changes = {code: [] for code in names.values()}
    initial, _, body = body.partition("$dumpvars")[2].partition("$end")
    if not all(word[0] in "01" and word[1:] in changes for word in initial.split()):
        fail("%s: levels at power-on: %s" % (path, initial))
    if sorted(word[1:] for word in initial.split()) != sorted(changes):
        fail("%s: not every signal has a level at power-on" % path)
    now = 0
    for word in body.split():
        if word.startswith("#"):
            ns = int(word[1:])
            if ns <= now and ns != 0:
                fail("%s: time %d after %d" % (path, ns, now))
            now = ns
        elif word[0] in "01" and word[1:] in changes:
            changes[word[1:]].append((now, word[0] == "1"))
        elif not word.startswith("$"):
            fail("%s: '%s' is no value change" % (path, word))
    return (timescale.group(1) if timescale else None), names, changes, now


def falls(changes, code):
    return [ns for (ns, level) in changes[code] if not level]


def microseconds(ns):
    """As the runner prints a chip's times: to the nearest microsecond."""
    return (ns + 500) // 1000


def traced(name, options, scenario, expected_status):
    vcd = os.path.join(WORK, name + ".vcd")
    if os.path.exists(vcd):
        os.remove(vcd)
    run = subprocess.run([RUN, "--avr", os.path.join(ELVES, name + ".elf"), "--vcd", vcd] + options + [scenario],
                         capture_output=True, text=True, cwd=SOURCE, timeout=30)
    if run.returncode != expected_status:
        fail("%s: exit %d\n%s%s" % (name, run.returncode, run.stdout, run.stderr))
    timescale, names, changes, end = parse(vcd)
    if timescale != "1ns":
        fail("%s: timescale %s" % (name, timescale))
    return names, changes, end, run.stdout + run.stderr


SHIELD = ["rs", "e", "backlight", "d4", "d5", "d6", "d7", "key_plus", "key_minus", "key_switch", "key_ok",
          "key_cancel"]

# The keypad shield: the drop the module warns of came on E's falling edge.
names, changes, end, said = traced("busy", [], "quiet.yaml", 0)
if sorted(names) != sorted(SHIELD):
    fail("the shield's signals: %s" % sorted(names))
drop = re.search(r"instruction 0x80 at t=(\d+)\.(\d{6})s arrived while the module was busy", said)
if not drop:
    fail("no drop said:\n" + said)
drop_us = int(drop.group(1)) * 1000000 + int(drop.group(2))
if not any(microseconds(ns) == drop_us for ns in falls(changes, names["e"])):
    fail("no fall of E at t=%d us: %s" % (drop_us, falls(changes, names["e"])[:40]))
if end < 500000000:
    fail("the dump ends at %d ns, before the scenario's 500 ms" % end)

# --strict's too short pulse: E high for 125 ns, rising and falling there.
names, changes, end, said = traced("rows_short_e", ["--wiring", "wirings/rows.yaml", "--strict"],
                                   "sizes/no_drops.yaml", 1)
short = re.search(r"E high for (\d+) ns at t=(\d+)\.(\d{6})s", said)
if not short:
    fail("no short pulse said:\n" + said)
edges = changes[names["e"]]
pulses = [(rise, fall) for (rise, up), (fall, _) in zip(edges, edges[1:]) if up]
at_us = int(short.group(2)) * 1000000 + int(short.group(3))
if not any(fall - rise == int(short.group(1)) and at_us in (microseconds(rise), microseconds(fall))
           for rise, fall in pulses):
    fail("no %s ns pulse of E at %d us: %s" % (short.group(1), at_us, pulses[:10]))

# A backpack: its outputs by their roles, E falling once a nibble: the
# driver's start-up (4 nibbles, then 4 instructions, 8 glyph rows and a
# clear, two nibbles each) and the first screen drawn up to "key: none";
# and once before them, as the first write clears the outputs, high since
# power-on.
with open(os.path.join(WORK, "first_screen.yaml"), "w") as scenario:
    scenario.write('name: first screen\nversion: 1\nsteps:\n'
                   '  - wait-text: {row: 1, col: 0, text: "key: none", timeout: 1s}\n')
names, changes, end, said = traced("backpack", ["--wiring", "i2c-0x27"], os.path.join(WORK, "first_screen.yaml"), 0)
if sorted(names) != sorted(["rs", "rw", "e", "backlight", "d4", "d5", "d6", "d7"] + SHIELD[7:]):
    fail("the backpack's signals: %s" % sorted(names))
screen = len("\x80Count:\x08") + len("\x87      ") + len("\x870") + len("\xc0key: ") + len("\xc5none")
nibbles = 4 + 2 * (4 + 8 + 1) + 2 * screen
if len(falls(changes, names["e"])) != 1 + nibbles:
    fail("E fell %d times, not once for each of %d nibbles" % (len(falls(changes, names["e"])), nibbles))
print("every dump read back")
