#!/usr/bin/env bash
# Builds the project and starts the viewer on the bundled demo workbook and dictionary.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build"
if [ ! -x "$build/app/tabrovik" ]; then
  echo "The engine is built; the viewer is not part of the project yet."
  exit 0
fi
exec scripts/start-viewer.sh "$build/app/tabrovik"
