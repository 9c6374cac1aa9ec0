#!/bin/sh
# Runs a window test on a real X server of its own: Xvfb through xvfb-run
# (Debian package xvfb). Where it is not installed the test is skipped
# (exit status 77, the test's SKIP_RETURN_CODE), not failed.
# Usage: window_xvfb.sh TEST [ARGS...]
if ! command -v xvfb-run >/dev/null 2>&1; then
    echo "xvfb-run is missing (Debian package xvfb): skipped" >&2
    exit 77
fi
# Under AddressSanitizer: libxkbcommon-x11 hands strndup a length past the
# end of the reply it copies from, which the sanitizer's strndup reports
# though the copy stops at the string's end, and the X platform's libdbus
# keeps a buffer for the process's life. Both are the system's libraries;
# the window's own code is checked for leaks by the offscreen tests.
if [ -n "${ASAN_OPTIONS:-}" ]; then
    export ASAN_OPTIONS="$ASAN_OPTIONS:intercept_strndup=0:detect_leaks=0"
fi
exec env -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1024x768x24" "$@"
