#!/usr/bin/env bash
# Builds the Release tree and runs the benchmarks: scripts/bench.sh [name] [google-benchmark flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target benchmarks
name=${1:-}
[ $# -gt 0 ] && shift
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] || continue
  if [ -z "$name" ] || [ "$(basename "$exe")" = "bench_$name" ]; then
    "$exe" "$@"
  fi
done
