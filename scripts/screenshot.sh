#!/usr/bin/env bash
# Redraws docs/brellix.png, the README's picture of the window as it opens,
# on Qt's offscreen platform (no display needed).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset dev >/dev/null
cmake --build --preset dev --target window_screenshot >/dev/null
mkdir -p docs
QT_QPA_PLATFORM=offscreen build/dev/tests/host/window_screenshot docs/brellix.png
echo "wrote docs/brellix.png"
