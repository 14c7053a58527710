#!/usr/bin/env bash
# Installs what is needed, builds, and runs the main job: the application
# program opens the bundled example plan file, prints its schedule and writes
# its reports; opens an MS Project file when the shared test data is beside
# the project; and runs the example plug-in's action on the plan.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZK_BUILD_TESTS=OFF >/dev/null
cmake --build build/release --target zarvik plan_example worktime_example
build/release/App/zarvik examples/OfficeMove.zklx --report build/report
echo; echo "== The plan's Gantt chart:"
build/release/App/zarvik examples/OfficeMove.zklx --gantt build/report/gantt.png | tail -n 1
echo; echo "== The plan's network diagram, laid out by Graphviz:"
build/release/App/zarvik examples/OfficeMove.zklx --network build/report/network.png | tail -n 1
mpp=../shared/testdata/mpp/task-links/task-links-project2013-mpp14.mpp
if [ -f "$mpp" ]; then
  echo; echo "== An MS Project file, converted by the filter service:"
  build/release/App/zarvik "$mpp"
fi
echo; echo "== Plug-ins found (the examples' plug-in folder as the user's):"
XDG_DATA_HOME="$PWD/examples/plug-in-home" build/release/App/zarvik --list-plugins
echo; echo "== The example plug-in's action run on the plan:"
XDG_DATA_HOME="$PWD/examples/plug-in-home" build/release/App/zarvik examples/OfficeMove.zklx \
  --run-action com.example.plantools/shiftGroup --save build/shifted.zklx
