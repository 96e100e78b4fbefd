#!/usr/bin/env bash
# Starts the viewer on a demo set-up: scripts/start-viewer.sh <path of the tabrovik program> [workbook]
# The demo lives in build/demo (or $TABROVIK_DEMO_DIR): an ini file naming its folders (errors,
# temporary files, exports, options with the dictionary), and the workbook the viewer opens at start:
# the demo workbook, or the .xls/.xlsx file given as the second argument.
# Without a display (DISPLAY and WAYLAND_DISPLAY unset) the viewer runs under Xvfb and writes a
# screenshot of its window (build/demo/tabrovik-aken.png, or $TABROVIK_SCREENSHOT), printing its path.
set -euo pipefail
exe=${1:?usage: scripts/start-viewer.sh <tabrovik program> [workbook]}
own=${2:-}
if [ -n "$own" ]; then
  [ -f "$own" ] || { echo "No such workbook: $own" >&2; exit 1; }
  own=$(realpath "$own")
fi
cd "$(dirname "$0")/.."
exe=$(realpath "$exe")
demo=$(realpath -m "${TABROVIK_DEMO_DIR:-build/demo}")

mkdir -p "$demo/vead" "$demo/temp" "$demo/eksport" "$demo/suvandid" "$demo/logid" "$demo/koopiad" "$demo/abi"
cat > "$demo/tabrovik.ini" <<INI
[ROOT]
logjuur=$demo/logid
koopiajuur=$demo/koopiad
vigadekaust=$demo/vead
abijuur=$demo/abi
expimpkaust=$demo/eksport
suvanditekaust=$demo/suvandid
[SYS]
tempkaust=$demo/temp
INI

# The demo workbook and the dictionary ("Sõnastik.xlsx" in the options folder) are written by the
# engine at build time (the build's demo_workbooks target, which scripts/run.sh builds).
workbook=${own:-$demo/Näidis.xlsx}
args=("Tabrovik" "$workbook" "$demo/tabrovik.ini" "$demo/eksport" "-")

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  if ! command -v xvfb-run >/dev/null; then
    echo "No display and no xvfb-run: install xvfb and xauth (scripts/install-deps.sh does)." >&2
    exit 1
  fi
  # Nothing the viewer shows can be seen there: a picture of its window is written once it shows.
  screenshot=$(realpath -m "${TABROVIK_SCREENSHOT:-$demo/tabrovik-aken.png}")
  rm -f "$screenshot"
  echo "No display: the viewer runs under Xvfb, where it cannot be seen (stop it with Ctrl+C)."
  echo "A screenshot of its window (PNG) is written once the window shows; its path follows."
  exec xvfb-run -a -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb TABROVIK_SCREENSHOT="$screenshot" \
    "$exe" "${args[@]}"
fi
exec "$exe" "${args[@]}"
