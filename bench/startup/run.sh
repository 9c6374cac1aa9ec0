#!/usr/bin/env bash
# Start-up cost of brellix against a bare Qt 6 dialog with five buttons of
# the same size, both built here by the same toolchain: median time from
# process start to first complete paint and median peak memory over RUNS
# starts each (default 21), as ratios to the bare dialog. "bare+font" is the
# bare dialog with Brellix's dialog font, so the last two rows show what
# Brellix itself adds beyond the font the design asks for. Runs on Qt's
# offscreen platform, and on a real X server too when xvfb-run is there.
# Usage: bench/startup/run.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/../.."
runs=${1:-21}
cmake --preset dev >/dev/null
cmake --build --preset dev -j2 --target brellix bench_bare_dialog bench_bare_dialog_font \
    bench_first_paint_probe startup_bench >/dev/null
bin=build/dev
bench=("$bin/bench/startup/startup_bench" "$PWD/$bin/bench/startup/bench_first_paint_probe.so" "$runs"
       "bare=$bin/bench/startup/bench_bare_dialog" "bare+font=$bin/bench/startup/bench_bare_dialog_font"
       "brellix=$bin/host/brellix")

echo "== offscreen platform, $runs runs each"
QT_QPA_PLATFORM=offscreen "${bench[@]}"
if command -v xvfb-run >/dev/null; then
    echo "== X server (Xvfb, 24-bit), $runs runs each"
    env -u QT_QPA_PLATFORM xvfb-run -a -s "-screen 0 1024x768x24" "${bench[@]}"
fi
