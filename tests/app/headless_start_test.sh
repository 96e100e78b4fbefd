#!/usr/bin/env bash
# scripts/start-viewer.sh on a machine without a display: it says so, and the viewer writes a PNG of
# its window once it shows and prints the path. Usage: headless_start_test.sh <tabrovik> <demo folder>
set -uo pipefail
exe=$(realpath "$1")
source_demo=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/tabrovik-headless-XXXXXX)
out="$work/out.txt"
viewer=""
cleanup() {
  [ -n "$viewer" ] && kill -TERM -- "-$viewer" 2>/dev/null
  sleep 0.5
  [ -n "$viewer" ] && kill -KILL -- "-$viewer" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAILED: $*"; echo "--- output:"; cat "$out"; exit 1; }

# The demo workbook and dictionary, when the build wrote them; the viewer starts without them too.
mkdir -p "$work/demo/suvandid"
cp "$source_demo/Näidis.xlsx" "$work/demo/" 2>/dev/null
cp "$source_demo/suvandid/Sõnastik.xlsx" "$work/demo/suvandid/" 2>/dev/null

# A session of its own, so that the viewer and its X server are stopped together at the end.
env -u DISPLAY -u WAYLAND_DISPLAY -u TABROVIK_SCREENSHOT TABROVIK_DEMO_DIR="$work/demo" \
  setsid "$root/scripts/start-viewer.sh" "$exe" >"$out" 2>&1 </dev/null &
viewer=$!

for _ in $(seq 1 600); do
  grep -q "^Screenshot of the window: " "$out" && break
  grep -q "could not be written" "$out" && break
  kill -0 "$viewer" 2>/dev/null || break
  sleep 0.1
done
grep -q "No display" "$out" || fail "the terminal was not told that there is no display"
picture=$(sed -n 's/^Screenshot of the window: //p' "$out")
[ "$picture" = "$work/demo/tabrovik-aken.png" ] || fail "no screenshot path printed"
[ -s "$picture" ] || fail "$picture was not written"
# Read back by Python's imaging library: a picture of a window, not an empty one.
/usr/bin/python3 - "$picture" <<'PY' || fail "the picture does not read back as a window"
import sys
from PIL import Image
im = Image.open(sys.argv[1])
assert im.format == "PNG", im.format
w, h = im.size
assert w > 600 and h > 400, im.size
colours = len(set(im.convert("RGB").getdata()))
assert colours > 64, colours
print("read back:", w, "x", h, colours, "colours")
PY
echo "passed"
