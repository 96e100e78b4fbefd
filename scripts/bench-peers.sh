#!/usr/bin/env bash
# Times the engine beside other spreadsheet libraries, each program run whole as a user runs it:
#   scripts/bench-peers.sh [pairs]      (5 pairs by default; CORES=2,3 picks the two cores)
# Makes the inputs (the 100,000 x 10 workbook of bench/PeerWorkbookCells.h: an .xlsx written by
# libxlsxwriter, a .xls of two 50,000-row sheets written by the engine), then runs in pairs, one
# program after the other on the same two pinned cores:
#   - write 1M cells to .xlsx: the engine builds the workbook and saves it, libxlsxwriter (constant
#     memory, streaming) writes it;
#   - open the .xls: the engine reads every cell's display text, xlrd reads every value;
#   - open the .xlsx: the engine reads every cell's display text, openpyxl (read-only) every value.
# Prints, for each, the median of the pairs' time ratios (engine over peer) with their lowest and
# highest, the median times, and each side's peak memory (largest resident set of its runs).
set -euo pipefail
cd "$(dirname "$0")/.."
pairs=${1:-5}
cores=${CORES:-0,1}
scripts/install-deps.sh
build=build/release
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target peer_workbook peer_libxlsxwriter >/dev/null
work="$build/bench-peers"
mkdir -p "$work"

cat >"$work/read_xlrd.py" <<'EOF'
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1])
cells = 0
for sheet in book.sheets():
    for r in range(sheet.nrows):
        cells += len(sheet.row_values(r))
print('cells', cells)
EOF
cat >"$work/read_openpyxl.py" <<'EOF'
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1], read_only=True)
cells = 0
for sheet in book.worksheets:
    for row in sheet.iter_rows(values_only=True):
        cells += len(row)
print('cells', cells)
EOF

echo "Making the inputs in $work"
"$build/bench/peer_libxlsxwriter" "$work/peers.xlsx"
"$build/bench/peer_workbook" write "$work/peers.xls" 2

/usr/bin/python3 - "$pairs" "$cores" "$build/bench" "$work" <<'EOF'
import statistics, subprocess, sys, time

pairs, cores, bench, work = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]

def run(command):
    """Wall seconds and peak resident MiB of one whole process on the pinned cores. The peak comes
    from GNU time, a small program: a process forked from this one would start its count at the
    resident set of Python."""
    peak_file = work + '/peak.txt'
    start = time.perf_counter()
    done = subprocess.run(['taskset', '-c', cores, '/usr/bin/time', '-o', peak_file, '-f', '%M'] + command,
                          stdout=subprocess.PIPE)
    seconds = time.perf_counter() - start
    out = done.stdout.decode()
    if done.returncode != 0:
        sys.exit('failed (%d): %s' % (done.returncode, ' '.join(command)))
    with open(peak_file) as f:
        peak_kib = int(f.read().split()[-1])
    if 'cells' in out and 'cells 1000000' not in out:
        sys.exit('%s read %s, not 1,000,000 cells' % (' '.join(command), out.strip()))
    return seconds, peak_kib / 1024

def compare(title, ours, peer, theirs):
    ratios, our_times, their_times, our_peak, their_peak = [], [], [], 0, 0
    for i in range(pairs):
        # Each side goes first in every other pair, so that a drift of the machine favours neither.
        first, second = (ours, theirs) if i % 2 == 0 else (theirs, ours)
        a, b = run(first), run(second)
        mine, other = (a, b) if i % 2 == 0 else (b, a)
        our_times.append(mine[0])
        their_times.append(other[0])
        ratios.append(mine[0] / other[0])
        our_peak, their_peak = max(our_peak, mine[1]), max(their_peak, other[1])
    print('%-34s %.3fx (%.3f-%.3f)   engine %.2f s %4.0f MiB   %s %.2f s %4.0f MiB' % (
        title, statistics.median(ratios), min(ratios), max(ratios), statistics.median(our_times), our_peak,
        peer, statistics.median(their_times), their_peak))

engine, peer = bench + '/peer_workbook', bench + '/peer_libxlsxwriter'
print('median of %d pairs on cores %s: ratio engine/peer (lowest-highest), median time, peak memory' % (pairs, cores))
compare('write 1M cells to .xlsx', [engine, 'write', work + '/engine-out.xlsx', '1'],
        'libxlsxwriter', [peer, work + '/libxlsxwriter-out.xlsx', '--constant-memory'])
compare('open .xls, every text / values', [engine, 'open', work + '/peers.xls'],
        'xlrd', ['/usr/bin/python3', work + '/read_xlrd.py', work + '/peers.xls'])
compare('open .xlsx, every text / values', [engine, 'open', work + '/peers.xlsx'],
        'openpyxl read-only', ['/usr/bin/python3', work + '/read_openpyxl.py', work + '/peers.xlsx'])
EOF
