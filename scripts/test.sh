#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# Each test program runs in a few shards rather than one process per test:
# starting a sanitized program costs more than most tests.
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON -DZK_WERROR=ON \
  -DZK_TEST_WHOLE_PROGRAMS=ON -DZK_TEST_SHARDS=4 >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The Monte Carlo simulation runs plan copies on worker threads: its tests
# run once more under ThreadSanitizer (only the model and those tests are
# built).
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZK_TSAN=ON -DZK_WERROR=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target ZarvikSimulationTests
TSAN_OPTIONS=halt_on_error=1 build/tsan/Model/ZarvikSimulationTests
