#!/usr/bin/env bash
# Runs every benchmark and writes a small report (ratios against baselines
# measured in the same run) to build/bench-report.md, echoing it.
# Usage: scripts/bench.sh [BUILD_DIR]   (default build/dev, built already)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
report=build/bench-report.md
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

{
    echo "# Brellix benchmark report"
    echo
    echo "$(date -u +%Y-%m-%d), $(nproc) cores, $(g++ --version | head -n 1)"
    echo
    echo "## Device side: dispatch"
    "$build/bench/bench_dispatch" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.2 --benchmark_format=json >"$tmp/dispatch.json" 2>/dev/null
    python3 - "$tmp/dispatch.json" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
cell = runs["BM_CellWrite"]["cpu_time"]
mix = runs["BM_EventMix"]["cpu_time"] / runs["BM_EventMix"]["events"]
redraw = runs["BM_FullRedraw"]["cpu_time"] / 2
print(f"| measure | median | in cell writes |\n|---|---|---|")
print(f"| one SetLcdChar (baseline) | {cell:.2f} ns | 1 |")
print(f"| an event of the realistic mix | {mix:.1f} ns | {mix / cell:.1f} |")
print(f"| worst event: a full screen redraw | {redraw:.1f} ns | {redraw / cell:.1f} |")
PY
    echo
    events=$(valgrind --tool=callgrind --callgrind-out-file="$tmp/cg.out" --collect-atstart=no \
        --toggle-collect='*ReplayMix*' "$build/bench/bench_count_events" 1000 2>"$tmp/cg.log" | awk '{print $2}')
    instr=$(awk '/Collected :/ {print $NF}' "$tmp/cg.log")
    echo "Instructions per event of the mix (callgrind, repeatable): $((instr / events)) ($instr for $events events)"
    echo
    echo "## One cell redrawn: module look against classic look"
    echo
    "$build/bench/bench_look" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        --benchmark_min_time=0.2 --benchmark_format=json >"$tmp/look.json" 2>/dev/null
    python3 - "$tmp/look.json" <<'PY'
import json, sys
runs = {b["run_name"]: b for b in json.load(open(sys.argv[1]))["benchmarks"] if b.get("aggregate_name") == "median"}
classic = runs["BM_ClassicCell"]["cpu_time"]
module = runs["BM_ModuleCell"]["cpu_time"]
print(f"| look | median per cell | against classic |\n|---|---|---|")
print(f"| classic: SetLcdChar, QPainter into a QImage (baseline) | {classic:.0f} ns | 1 |")
print(f"| module: SetLcdChar through the driver, the cell's dots | {module:.0f} ns | {module / classic:.2f} |")
PY
    echo
    echo "## Scenario runner"
    echo
    "$build/bench/runner/runner_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
        2>/dev/null | sed -n '/^| brellix-run/,$p'
    echo
    "$build/bench/runner/runner_ci_bench"
    echo
    if [ -x "$build/bench/chip/chip_bench" ]; then # built where gcc-avr and libsimavr-dev are
        echo "## Chip host against a bare libsimavr loop"
        echo
        "$build/bench/chip/chip_bench"
        echo
        # The same comparison in instructions, which a busy machine does not move.
        busy=$build/tests/chip/counter.elf
        host_ir=$(printf 'run 1000000000\nquit\n' | valgrind --tool=callgrind --callgrind-out-file=/dev/null \
            "$build/brellix-simavr/brellix-simavr" --chip "$busy" 2>&1 >/dev/null | awk '/Collected :/ {print $NF}')
        bare_ir=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$build/bench/chip/bench_chip_bare" \
            "$busy" 1 2>&1 >/dev/null | awk '/Collected :/ {print $NF}')
        echo "Instructions for 1 s of chip time of the busy firmware (callgrind, repeatable):" \
            "chip host $host_ir, bare loop $bare_ir, $(python3 -c "print(f'{$host_ir / $bare_ir:.2f}')") x"
        echo
        echo "## Chip files side by side"
        echo
        "$build/bench/chip/jobs_bench"
        echo
    fi
    echo "## Long runs"
    echo
    echo '```'
    python3 tests/long/long_runs.py "$build/runner/brellix-run" week | tail -n 1
    python3 tests/long/long_runs.py "$build/runner/brellix-run" week --valgrind | tail -n 1
    python3 tests/long/long_runs.py "$build/runner/brellix-run" steps 1000000 | tail -n 1
    BRELLIX_SOAK_FULL=1 QT_QPA_PLATFORM=offscreen "$build/tests/host/soak_test" 2>/dev/null | grep "^soak:"
    echo '```'
    echo
    echo "## The page in a browser"
    echo
    /usr/bin/python3 bench/web/page_bench.py "$build/web/brellix.html" "$build/web/brellix.wasm"
    echo
    echo "## Window start-up against a bare Qt dialog"
    echo
    echo '```'
    bench/startup/run.sh 21
    echo '```'
} | tee "$report"
