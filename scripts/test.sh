#!/bin/sh
# Builds piriform and runs the whole test suite. Installs what is missing first.
#   scripts/test.sh             the suite, in build/
#   scripts/test.sh --sanitize  the suite under AddressSanitizer + UBSan, in build-asan/; every
#                               test and program checks leaks at exit (tests/lsan.supp)
#   scripts/test.sh --tsan      the model tests (the threaded step) under ThreadSanitizer,
#                               in build-tsan/: only what they need is built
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

if [ "${1:-}" = "--tsan" ]; then
    cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIRIFORM_TSAN=ON \
        -DPIRIFORM_TESTS=ON -DPIRIFORM_BENCH=OFF
    cmake --build build-tsan -j "$jobs" --target model_tests
    # One process runs every model test (a report fails the run: exit status 66); Qt's own
    # drawing threads are left out of the reports (tests/tsan.supp). Bounded in time.
    QT_QPA_PLATFORM=offscreen \
        TSAN_OPTIONS="suppressions=$PWD/tests/tsan.supp halt_on_error=1 exitcode=66" \
        timeout 900 build-tsan/tests/model_tests
    exit
fi

cmake -S . -B "$dir" $flags
cmake --build "$dir" -j "$jobs"
# Under the sanitizers every test is slower; give them room but keep a bound.
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 --no-tests=error
