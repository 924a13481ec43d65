#!/bin/sh
# Builds piriform and runs the whole test suite. Installs what is missing first.
#   scripts/test.sh             the suite, in build/
#   scripts/test.sh --sanitize  the suite under AddressSanitizer + UBSan, in build-asan/
set -eu
cd "$(dirname "$0")/.."
./scripts/setup-deps.sh test

dir=build
flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIRIFORM_TESTS=ON"
if [ "${1:-}" = "--sanitize" ]; then
    dir=build-asan
    flags="-DCMAKE_BUILD_TYPE=Debug -DPIRIFORM_SANITIZE=ON -DPIRIFORM_TESTS=ON -DPIRIFORM_BENCH=OFF"
fi
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S . -B "$dir" $flags
cmake --build "$dir" -j "$jobs"
# Under the sanitizers every test is slower; give them room but keep a bound.
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 --no-tests=error
