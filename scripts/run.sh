#!/usr/bin/env bash
# Builds the viewer and its demo workbooks, and starts the viewer on the demo workbook and dictionary,
# or on the workbook given: scripts/run.sh [workbook]
set -euo pipefail
# A workbook named relative to where the command was given.
workbook=()
if [ $# -gt 0 ]; then workbook=("$(realpath -m "$1")"); fi
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
# Only what the viewer needs: the program, then the workbooks the engine writes for it.
cmake --build "$build" --target tabrovik
if ! cmake --build "$build" --target demo_workbooks; then
  echo "The engine could not write the demo workbooks (see above); the viewer starts without them." >&2
fi
export TABROVIK_DEMO_DIR="$PWD/$build/demo"
exec scripts/start-viewer.sh "$build/app/tabrovik" "${workbook[@]}"
