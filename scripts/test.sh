#!/usr/bin/env bash
# Builds everything and runs every test: the normal build (unit, widget and
# end-to-end tests), the parts without Qt under AddressSanitizer and
# UndefinedBehaviorSanitizer, the ordered worker pool and the sweep under
# ThreadSanitizer, and a short run of each fuzzer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh test

jobs=$(nproc)
export CTEST_OUTPUT_ON_FAILURE=1

echo "== Build and test (RelWithDebInfo) =="
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --no-tests=error

echo "== Text, core, series, storage, analysis and batch under AddressSanitizer and UndefinedBehaviorSanitizer =="
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPIDCOMPARE_WITHOUT_QT=ON -DPIDCOMPARE_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan -j "$jobs" --no-tests=error

echo "== The ordered worker pool, the sweep, the CSV rows' workers and the storing thread under ThreadSanitizer =="
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DPIDCOMPARE_WITHOUT_QT=ON -DPIDCOMPARE_SANITIZE=thread -DPIDCOMPARE_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target batch_tests series_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan -j "$jobs" --no-tests=error -R '^(RunInOrder|RowsInOrder|StoringThread|Sweep|SweepStability|BatchRunLong)\.'

echo "== Fuzzing: value conversions, block codec, point store, command line, decimal ranges, number text (clang, libFuzzer) =="
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ -DPIDCOMPARE_WITHOUT_QT=ON -DPIDCOMPARE_FUZZ=ON
cmake --build build-fuzz -j "$jobs" --target fuzzers
ctest --test-dir build-fuzz -j "$jobs" --no-tests=error -L fuzz

echo "All test stages passed."
