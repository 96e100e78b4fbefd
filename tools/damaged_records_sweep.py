#!/usr/bin/env python3
"""Damages the records of binary workbooks one at a time and tallies how the engine's opens end.

For each .xls file given (folders are searched for .xls files), the helper damaged_records_sweep
(tools/damaged_records_sweep.cpp, built with --target damaged_records_sweep) opens the file once per
damaged record and prints each outcome:
  opened    the file opened (the damage mended, reported or harmless);
  reason    refused with the engine's error, saying what was wrong;
  bare      refused with a value error that says at most where ("File invalid" and a place);
  internal  refused with an error that is not the engine's (a range error of its own lists);
  crash     the process died (a sanitizer report, an abort).
A crash is recorded for the case the helper had started, and the helper goes on after it.

  tools/damaged_records_sweep.py BUILD/damaged_records_sweep PATH... [--per-id N] [--jobs N] [--show KIND]

--show prints the cases of that outcome (e.g. bare) with their messages.
"""
import argparse
import collections
import concurrent.futures
import os
import subprocess
import sys

OUTCOMES = ("opened", "reason", "bare", "internal", "crash")


def xls_files(paths):
    for path in paths:
        if os.path.isdir(path):
            for root, _, names in sorted(os.walk(path)):
                for name in sorted(names):
                    if name.lower().endswith(".xls"):
                        yield os.path.join(root, name)
        else:
            yield path


def sweep_file(helper, path, per_id):
    """The cases of one file: (case, id, byte, damage, outcome, message)."""
    cases = []
    start = 0
    while True:
        run = subprocess.run([helper, path, "--per-id", str(per_id), "--from", str(start)],
                             capture_output=True, text=True, errors="replace",
                             env=dict(os.environ, ASAN_OPTIONS="detect_leaks=0"))
        started = None
        for line in run.stdout.splitlines():
            fields = line.split("\t")
            if fields[0] == "skip":
                return cases
            if fields[0] == "start":
                started = int(fields[1])
                continue
            if len(fields) >= 5:
                cases.append((int(fields[0]), fields[1], int(fields[2]), fields[3], fields[4],
                               fields[5] if len(fields) > 5 else ""))
                started = None
        if run.returncode == 0:
            return cases
        report = [l for l in run.stderr.splitlines() if "ERROR" in l or "runtime error" in l]
        cases.append((start if started is None else started, "?", 0, "?", "crash",
                      report[0] if report else "exit %d" % run.returncode))
        if started is None:  # died before any case: nothing to go on from
            return cases
        start = started + 1


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("helper")
    parser.add_argument("paths", nargs="+")
    parser.add_argument("--per-id", type=int, default=2)
    parser.add_argument("--jobs", type=int, default=1, help="files swept at once")
    parser.add_argument("--show", choices=OUTCOMES)
    args = parser.parse_args()
    files = list(xls_files(args.paths))
    total = collections.Counter()
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        swept = list(pool.map(lambda path: sweep_file(args.helper, path, args.per_id), files))
    for path, cases in zip(files, swept):
        counts = collections.Counter(case[4] for case in cases)
        total.update(counts)
        print("%-60s %s" % (path, " ".join("%s %d" % (o, counts[o]) for o in OUTCOMES)))
        if args.show:
            for case in cases:
                if case[4] == args.show:
                    print("    case %d record %s at byte %d, %s: %s" % (case[0], case[1], case[2], case[3], case[5]))
    print("total: " + ", ".join("%s %d" % (o, total[o]) for o in OUTCOMES))
    return 0


if __name__ == "__main__":
    sys.exit(main())
