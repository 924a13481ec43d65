#!/bin/sh
# Builds the libFuzzer targets of tests/fuzz with clang, ASan and UBSan in build-fuzz/ and
# runs each for a bounded time from its seed corpus. Any crash, hang (an input taking
# longer than FUZZ_TIMEOUT seconds), leak, memory blow-up or sanitizer report fails.
#   scripts/fuzz.sh                 every target, FUZZ_SECONDS (default 30) each
#   scripts/fuzz.sh resources       only the named targets
# A failing input is kept in build-fuzz/artifacts/; run it again with
#   build-fuzz/tests/fuzz/<name>_fuzz build-fuzz/artifacts/<file>
#
# Adding a target: write tests/fuzz/<name>_fuzz.cpp defining LLVMFuzzerTestOneInput (and,
# if it needs set-up, LLVMFuzzerInitialize), put a few small seed inputs in
# tests/fuzz/corpus/<name>/, and add nothing else: CMake and this script find it. Every
# target links the layers and the option parser (piriform_options), so the batch option
# parser's target only has to turn its bytes into an argument list.
set -eu
cd "$(dirname "$0")/.."
seconds=${FUZZ_SECONDS:-30}
timeout=${FUZZ_TIMEOUT:-10}
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -gt 8 ] && jobs=8

CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPIRIFORM_FUZZ=ON \
    -DPIRIFORM_TESTS=OFF -DPIRIFORM_BENCH=OFF >/dev/null

if [ $# -gt 0 ]; then
    names="$*"
else
    names=$(for f in tests/fuzz/*_fuzz.cpp; do basename "$f" _fuzz.cpp; done)
fi
targets=""
for n in $names; do targets="$targets ${n}_fuzz"; done
# shellcheck disable=SC2086
cmake --build build-fuzz -j "$jobs" --target $targets

mkdir -p build-fuzz/artifacts
status=0
for n in $names; do
    exe="build-fuzz/tests/fuzz/${n}_fuzz"
    work="build-fuzz/corpus/$n"  # what the run finds goes here, not into the repository
    mkdir -p "$work"
    echo "fuzz: $n for ${seconds}s" >&2
    # Qt's offscreen platform for targets that make windows; leaks are checked.
    if ! QT_QPA_PLATFORM=offscreen ASAN_OPTIONS=detect_leaks=1 \
        LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "$exe" -max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=2048 \
        -malloc_limit_mb=1024 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/artifacts/${n}-" "$work" "tests/fuzz/corpus/$n" \
        >"build-fuzz/${n}.log" 2>&1; then
        echo "fuzz: $n FAILED (build-fuzz/${n}.log):" >&2
        tail -40 "build-fuzz/${n}.log" >&2
        status=1
    else
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build-fuzz/${n}.log" >&2 || true
    fi
done
exit $status
