#!/usr/bin/env bash
# The program's own command line: "--help" prints what it holds and ends with status 0 without a
# window; a wrong command line (a workbook alone, or none at all without a display) says
# "Seadistuse viga!!" and what it expects, and ends with status 1. Usage: command_line_test.sh <tabrovik>
set -uo pipefail
exe=$1
work=$(mktemp -d /tmp/tabrovik-cmdline-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; for f in "$work"/*.txt; do echo "--- $f:"; cat "$f"; done; exit 1; }

env -u DISPLAY -u WAYLAND_DISPLAY "$exe" --help >"$work/help.txt" 2>"$work/help-err.txt"
[ $? -eq 0 ] || fail "--help did not end with status 0"
grep -q "^Kasutus: tabrovik PEALKIRI TÖÖVIHIK INI-FAIL EKSPORDIKAUST X" "$work/help.txt" || fail "--help printed no usage"
grep -q "Seadistuse viga" "$work/help.txt" "$work/help-err.txt" && fail "--help was taken for a wrong command line"

QT_QPA_PLATFORM=offscreen "$exe" "$work/raamat.xlsx" >"$work/wrong.txt" 2>"$work/wrong-err.txt"
[ $? -eq 1 ] || fail "a wrong command line did not end with status 1"
grep -q "^Seadistuse viga!!" "$work/wrong-err.txt" || fail "a wrong command line was not called one"
grep -q "^Kasutus: tabrovik PEALKIRI TÖÖVIHIK INI-FAIL EKSPORDIKAUST X" "$work/wrong-err.txt" ||
  fail "a wrong command line did not say what it expects"
# Started bare where no window can show: told on the terminal, not ended by the GUI's failure.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$exe" >"$work/bare.txt" 2>"$work/bare-err.txt"
status=$?
[ $status -eq 1 ] || fail "a bare start without a display ended with status $status, not 1"
grep -q "^Seadistuse viga!!" "$work/bare-err.txt" || fail "a bare start without a display was not called wrong"
echo "passed"
