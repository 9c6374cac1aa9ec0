#!/usr/bin/env bash
# Installs the Debian packages Brellix needs, only those that are missing.
# Usage: scripts/install-deps.sh run|deb|test
#   run   what building and running the simulator and its web page needs
#   deb   that, plus what making the Debian packages needs (libsimavr-dev
#         for brellix-chip's chip host)
#   test  that, plus the cross toolchain, emulator, browser and analysis tools
set -euo pipefail

run_packages=(
    cmake g++ make pkgconf
    libgtest-dev libgmock-dev libyaml-dev libgif-dev libbenchmark-dev
    qt6-base-dev fonts-wqy-zenhei fonts-dejavu-core
    clang lld
)
deb_packages=(
    "${run_packages[@]}"
    dpkg-dev git libsimavr-dev
)
test_packages=(
    "${deb_packages[@]}"
    lintian valgrind python3 time
    gcc-arm-none-eabi qemu-system-arm
    gcc-avr avr-libc libsimavr-dev gdb-avr arduino-core-avr
    libclang-rt-14-dev clang-format clang-tidy
    chromium chromium-driver python3-selenium
    xvfb libxtst6
)

case "${1:-}" in
run) wanted=("${run_packages[@]}") ;;
deb) wanted=("${deb_packages[@]}") ;;
test) wanted=("${test_packages[@]}") ;;
*)
    echo "usage: $0 run|deb|test" >&2
    exit 2
    ;;
esac

missing=()
for pkg in "${wanted[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null || true)
    [ "$status" = installed ] || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=()
elif command -v sudo >/dev/null 2>&1; then
    as_root=(sudo)
else
    echo "Brellix needs these Debian packages: ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
# No recommends: the cross compiler would otherwise pull a 1.5 GB C++ library
# that a freestanding build never uses.
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
