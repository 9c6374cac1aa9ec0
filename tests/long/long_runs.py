#!/usr/bin/env python3
"""Long runs of brellix-run: a week of virtual time on a blinking screen and
a scenario of many steps. Each must pass; the peak memory of the runner
alone (through GNU time, Debian package time) is printed. Under a sanitizer build the same runs are checked for leaks.

usage: long_runs.py BRELLIX_RUN {week,steps} [STEPS] [--valgrind]
"""
import os
import subprocess
import sys
import tempfile
import time

PARAMETER2 = '''  - press: [ok, plus, ok]     # Parameter2, value 20
'''


def week_scenario():
    # 168 h = 2,016,000 ticks after the entry at t=0; the last carries the
    # on phase (the first carries off), one more tick blanks the value.
    yield 'name: a week on a blinking screen\nversion: 1\nsteps:\n' + PARAMETER2
    yield '  - delay: 168h\n'
    yield '  - expect-lcd: ["Parameter2:", "       20"]\n'
    yield '  - tick: 1\n'
    yield '  - expect-lcd: ["Parameter2:", ""]\n'


def steps_scenario(count):
    # Plus and minus alternate around 20, never reaching a bound, with a
    # tick after every third press; the screen is checked at the end.
    yield 'name: %d steps\nversion: 1\nsteps:\n' % count + PARAMETER2
    body = count - 2
    for i in range(body):
        if i % 4 == 3:
            yield '  - tick: 1\n'
        else:
            yield '  - press: %s\n' % ('plus' if i % 2 == 0 else 'minus')
    yield '  - expect-text: { row: 0, col: 0, text: "Parameter2:" }\n'


def main():
    args = [a for a in sys.argv[1:] if not a.startswith('--')]
    valgrind = '--valgrind' in sys.argv
    if len(args) < 2 or args[1] not in ('week', 'steps'):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    runner, kind = args[0], args[1]
    text = week_scenario() if kind == 'week' else steps_scenario(int(args[2]) if len(args) > 2 else 20000)
    lines = 0
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, kind + '.yaml')
        with open(path, 'w') as f:
            for piece in text:
                f.write(piece)
                lines += piece.count('\n')
        # The runner's own peak, from GNU time's fork of it: a child of this
        # script would keep the script's peak, which getrusage carries
        # across exec, and report the interpreter's memory as the runner's.
        peak_file = os.path.join(tmp, 'peak')
        command = ['/usr/bin/time', '-f', '%M', '-o', peak_file, runner, '--quiet', path]
        if valgrind:
            command = ['valgrind', '--leak-check=full', '--errors-for-leak-kinds=all', '--error-exitcode=3',
                       '--quiet', runner, '--quiet', path]
            peak_file = None
        start = time.monotonic()
        result = subprocess.run(command, capture_output=True, text=True)
        seconds = time.monotonic() - start
        peak_kib = 0
        if peak_file:
            with open(peak_file) as f:
                peak_kib = int(f.read().split()[-1])
    sys.stdout.write(result.stdout)
    sys.stderr.write(result.stderr)
    checked = ''
    if valgrind:
        checked = ', memcheck: ' + ('no leak, no error' if result.returncode == 0 else 'REPORTED (exit 3)')
    peak = ', peak memory %.1f MiB' % (peak_kib / 1024) if not valgrind else ''
    print('%s: %d lines, exit %d, %.2f s%s%s' % (kind, lines, result.returncode, seconds, peak, checked))
    return 0 if result.returncode == 0 and result.stdout == '1 passed, 0 failed\n' else 1


if __name__ == '__main__':
    sys.exit(main())
