#!/usr/bin/env python3
"""brellix-run --gdb under a real avr-gdb in batch mode.

Usage: gdb_case.py RUN AVR_GDB FIRMWARE.elf SCENARIO.yaml [FUNCTION [LOWEST_PC [OPTION...]]]

The chip waits before its first instruction (avr-gdb reads $pc 0), a
breakpoint at main (or FUNCTION, its pc at LOWEST_PC or above: a function
past a 2560's first 64K words) is hit, and once avr-gdb lets go the scenario ends with
the verdict and output of the same run without it. The port is listened on
at 127.0.0.1 and on no other address; a port already taken is refused
before anything starts.
"""
import re
import socket
import subprocess
import sys

RUN, GDB, ELF, SCENARIO = sys.argv[1:5]
FUNCTION = sys.argv[5] if len(sys.argv) > 5 else "main"
LOWEST_PC = int(sys.argv[6], 16) if len(sys.argv) > 6 else 0
OPTIONS = sys.argv[7:]


def fail(what):
    print("FAIL: " + what)
    sys.exit(1)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def listeners(port):
    """The local addresses listening on port, as /proc/net/tcp{,6} give them."""
    found = []
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            lines = open(table).read().splitlines()[1:]
        except OSError:
            continue
        for line in lines:
            fields = line.split()
            address, hexport = fields[1].split(":")
            if int(hexport, 16) == port and fields[3] == "0A":
                found.append(address)
    return found


plain = subprocess.run([RUN, "--avr", ELF] + OPTIONS + [SCENARIO], capture_output=True, text=True, timeout=30)

for attempt in range(3):  # another program may take the port between the probe and the run
    port = free_port()
    runner = subprocess.Popen([RUN, "--avr", ELF] + OPTIONS + ["--gdb", str(port), SCENARIO], stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, text=True)
    said = runner.stderr.readline()
    if "waiting for avr-gdb on 127.0.0.1:%d" % port in said:
        break
    runner.wait(timeout=10)
    if "cannot listen" not in said:
        fail("no line saying where avr-gdb attaches: " + said)
else:
    fail("no free port in three tries")

addresses = listeners(port)
if addresses != ["0100007F"]:
    runner.kill()
    fail("port %d is listened on at %s, not at 127.0.0.1 alone" % (port, addresses))

gdb = subprocess.run([GDB, "-batch", "-nx", "-ex", "target remote 127.0.0.1:%d" % port, "-ex", "info registers pc",
                      "-ex", "break " + FUNCTION, "-ex", "continue", "-ex", "info registers pc", "-ex", "continue", ELF],
                     capture_output=True, text=True, timeout=30)
out, err = runner.communicate(timeout=30)
said = gdb.stdout + gdb.stderr
if not re.search(r"^pc\s+0x0\s", said, re.M):
    fail("the chip did not wait before its first instruction:\n" + said)
hit = re.search(r"^pc\s+0x\w+\s+(0x\w+) <%s(\+\d+)?>" % FUNCTION, said, re.M)
if not re.search(r"^Breakpoint 1, %s \(" % FUNCTION, said, re.M) or not hit or int(hit.group(1), 16) < LOWEST_PC:
    fail("the breakpoint at %s was not hit:\n" % FUNCTION + said)
if (runner.returncode, out) != (plain.returncode, plain.stdout):
    fail("under avr-gdb: exit %d\n%s\nwithout: exit %d\n%s" % (runner.returncode, out, plain.returncode, plain.stdout))

# A port taken: one line, exit 2, no chip started and nothing waiting.
with socket.socket() as taken:
    taken.bind(("127.0.0.1", 0))
    taken.listen(1)
    busy = taken.getsockname()[1]
    refused = subprocess.run([RUN, "--avr", ELF] + OPTIONS + ["--gdb", str(busy), SCENARIO], capture_output=True, text=True,
                             timeout=30)
    expected = "--gdb: cannot listen for avr-gdb on 127.0.0.1:%d: Address already in use" % busy
    if refused.returncode != 2 or expected not in refused.stderr or refused.stdout or "waiting" in refused.stderr:
        fail("a port in use: exit %d\n%s%s" % (refused.returncode, refused.stdout, refused.stderr))
print(said + out)
