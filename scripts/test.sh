#!/usr/bin/env bash
# Installs what is needed, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs all tests.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
jobs=$(nproc)
# The sanitized builds use clang, which compiles them about twice as fast as
# GCC, with line tables only (all that the sanitizers' reports need) and
# precompiled headers; docs/build.md has the figures. GCC builds the
# program itself (scripts/run.sh) and the examples in the README.
export CC=clang CXX=clang++
# Sources are compiled eight to a unit (unity build), which about halves the
# processor time of a clean build; docs/build.md says how to read a clash.
debug_flags=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS_DEBUG=-gline-tables-only
             -DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -DZK_WERROR=ON -DZK_UNITY_BUILD=ON)
# Each test program runs in a few shards rather than one process per test:
# starting a sanitized program costs more than most tests.
cmake -S . -B build/asan -G Ninja "${debug_flags[@]}" -DZK_SANITIZE=ON \
  -DZK_TEST_WHOLE_PROGRAMS=ON -DZK_TEST_SHARDS=4 >/dev/null
cmake --build build/asan -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build/asan --output-on-failure -j "$jobs"

# The Monte Carlo simulation runs plan copies on worker threads: its tests
# run once more under ThreadSanitizer (only the model and those tests are
# built).
cmake -S . -B build/tsan -G Ninja "${debug_flags[@]}" -DZK_TSAN=ON >/dev/null
cmake --build build/tsan -j "$jobs" --target ZarvikSimulationTests
TSAN_OPTIONS=halt_on_error=1 build/tsan/Model/ZarvikSimulationTests
