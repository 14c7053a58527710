#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZK_SANITIZE=ON -DZK_WERROR=ON >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The Monte Carlo simulation runs plan copies on worker threads: its tests
# run once more under ThreadSanitizer (only the model's test program is built).
cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZK_TSAN=ON -DZK_WERROR=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target ZarvikModelTests
TSAN_OPTIONS=halt_on_error=1 build/tsan/Model/ZarvikModelTests --gtest_filter='MonteCarlo*'
