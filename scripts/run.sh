#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: the application
# program opens the bundled example plan file and prints its schedule.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target zarvik plan_example worktime_example
build/release/App/zarvik examples/OfficeMove.zklx --report build/report
