#!/usr/bin/env bash
# Everything CI checks, in order: the suite, formatting and tidiness, the
# suite again under AddressSanitizer and UndefinedBehaviorSanitizer, and
# short fuzz runs. Stops at the first failure; ends with one summary line.
set -euo pipefail
cd "$(dirname "$0")/.."
log=$(mktemp)
trap 'rm -f "$log"' EXIT

suite() {
    cmake --preset "$1"
    cmake --build --preset "$1"
    ctest --preset "$1" | tee -a "$log"
}

suite dev
scripts/lint.sh build/dev
suite asan
suite fuzz

total=$(awk '/tests passed, .* tests failed out of/ {n += $NF} END {print n + 0}' "$log")
echo "test: $total passed, 0 failed"
