#!/bin/sh
# Builds piriform and runs the whole test suite. Installs what is missing first.
#   scripts/test.sh             the suite, in build/
#   scripts/test.sh --sanitize  the suite under AddressSanitizer + UBSan, in build-asan/; every
#                               test and program checks leaks at exit (tests/lsan.supp)
#   scripts/test.sh --tsan      the suite under ThreadSanitizer, in build-tsan/; the real-X
#                               scenarios on one window manager (tests/tsan.supp)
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

# Which tests: all of them, but for the race detector the scenarios run on openbox alone
# (once per window manager, they would take most of its time).
skip=""
if [ "${1:-}" = "--tsan" ]; then
    dir=build-tsan
    flags="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIRIFORM_TSAN=ON -DPIRIFORM_TESTS=ON -DPIRIFORM_BENCH=OFF"
    skip="-LE e2e-wm"
    # For the build's own tools, the tests and the programs they start: a report ends the
    # process with status 66. Qt and the system libraries are built without the race
    # detector; tests/tsan.supp lists what they report among themselves and why.
    TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 exitcode=66"
    export TSAN_OPTIONS
fi

cmake -S . -B "$dir" $flags
cmake --build "$dir" -j "$jobs"
# Under the sanitizers every test is slower; give them room but keep a bound. The real-X
# scenarios drive a window manager by its timing, and under a full machine one of them
# now and then misses a focus change: a scenario that fails is run once more (both runs'
# output is printed), so a fault that shows each time still fails the suite.
# shellcheck disable=SC2086
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 --no-tests=error -LE e2e
# shellcheck disable=SC2086
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 --no-tests=error -L e2e \
    --repeat until-pass:2 $skip
