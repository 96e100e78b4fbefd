#!/usr/bin/env bash
# Runs one fuzz target with libFuzzer: scripts/fuzz.sh <name> [seconds]
# (the target fuzz/fuzz_<name>.cpp, seeded from fuzz/corpus/<name>/; new inputs go to fuzz/findings/<name>/).
set -euo pipefail
cd "$(dirname "$0")/.."
name=${1:?usage: scripts/fuzz.sh <name> [seconds]}
seconds=${2:-60}
scripts/install-deps.sh
build=build/fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Sanitize \
  -DVEXILO_LIBFUZZER=ON -DVEXILO_BUILD_APP=OFF >/dev/null
cmake --build "$build" --target "fuzz_$name"
mkdir -p "fuzz/findings/$name"
# The font library keeps its configuration once loaded: not a leak of the program's own.
export LSAN_OPTIONS="suppressions=$PWD/fuzz/lsan_libraries.supp"
"$build/fuzz/fuzz_$name" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
  "fuzz/findings/$name" "fuzz/corpus/$name"
