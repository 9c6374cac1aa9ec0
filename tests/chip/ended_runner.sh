#!/bin/sh
# ended_runner.sh RUN ELF SCENARIO WORK
# A runner running four chip files at once (-j 4), ended by SIGTERM, SIGHUP
# and SIGKILL in turn: no chip host of the firmware may be left. The
# firmware is copied into WORK first, so only this test's hosts are counted.
set -u
run=$1 elf=$2 scenario=$3 work=$4
rm -rf "$work" && mkdir -p "$work" && cp "$elf" "$work/ended.elf" || exit 2
for i in 1 2 3 4 5; do cp "$scenario" "$work/long_$i.yaml" || exit 2; done
hosts() { pgrep -f -c "brellix-simavr --chip $work/ended.elf"; }
status=0
for signal in TERM HUP KILL; do
    "$run" -j 4 --avr "$work/ended.elf" "$work" >/dev/null 2>&1 &
    runner=$!
    for i in $(seq 250); do [ "$(hosts)" -ge 4 ] && break; sleep 0.02; done
    started=$(hosts)
    kill -$signal $runner
    wait $runner
    for i in $(seq 100); do [ "$(hosts)" -eq 0 ] && break; sleep 0.02; done
    left=$(hosts)
    echo "$signal: $started hosts running, $left left"
    [ "$started" -eq 4 ] && [ "$left" -eq 0 ] || status=1
done
exit $status
