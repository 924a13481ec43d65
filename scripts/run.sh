#!/bin/sh
# Builds piriform (Release) and launches it.
set -eu
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh run
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DPIRIFORM_TESTS=OFF -DPIRIFORM_BENCH=OFF
cmake --build build-release -j "$(nproc 2>/dev/null || echo 2)" --target piriform piriform-batch
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "piriform needs a desktop display (none found: DISPLAY and WAYLAND_DISPLAY are unset)." >&2
    echo "For headless runs use: build-release/app/piriform-batch --help" >&2
    exit 1
fi
exec build-release/app/piriform "$@"
