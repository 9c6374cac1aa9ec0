#!/usr/bin/env bash
# Checks formatting (clang-format) and tidiness (clang-tidy) of Brellix's own
# C++ sources. Needs a configured build for compile_commands.json.
# Usage: scripts/lint.sh [BUILD_DIR]   (default build/dev)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}

mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"

if [ ! -f "$build/compile_commands.json" ]; then
    echo "lint: $build/compile_commands.json is missing; configure first (cmake --preset dev)" >&2
    exit 2
fi
# Only translation units the build knows; headers are checked through them.
# Tidiness is checked on what ships and what users copy (docs, examples);
# the tests and benchmarks are compiled with every warning as an error and
# run under AddressSanitizer and UndefinedBehaviorSanitizer, and parsing
# their Qt Test and GoogleTest headers again would double the lint's time.
mapfile -t units < <(printf '%s\n' "${sources[@]}" | grep '\.cpp$' | grep -v -e '^tests/' -e '^bench/' |
    while read -r f; do grep -q "\"file\": \"$PWD/$f\"" "$build/compile_commands.json" && echo "$f"; done)
printf '%s\n' "${units[@]}" | xargs -P 2 -n 4 clang-tidy -p "$build" --quiet 2>/dev/null
echo "lint: ${#sources[@]} files formatted, ${#units[@]} translation units tidy"
