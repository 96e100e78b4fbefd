#!/usr/bin/python3
"""Extracts the "Workbook" stream of a few real .xls files into tests/data/records/ for the record
round-trip tests (written by Excel for Windows and Mac, WPS Office and other producers).

Usage: tools/extract_workbook_streams.py [fixtures-dir]   (default: tests/data/real)
Needs python3-olefile (Debian)."""
import os
import sys

import olefile

FILES = [
    "xlrd/Formate.xls",
    "xlrd/formula_test_names.xls",
    "xlrd/formula_test_sjmachin.xls",
    "xlrd/invalid_formula.xls",
    "xlrd/issue20.xls",
    "xlrd/namesdemo.xls",
    "xlrd/picture_in_cell.xls",
    "xlrd/ragged.xls",
    "msoffcrypto/plain.xls",
]


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    fixtures = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "tests", "data", "real")
    target = os.path.join(root, "tests", "data", "records")
    os.makedirs(target, exist_ok=True)
    for name in FILES:
        with olefile.OleFileIO(os.path.join(fixtures, name)) as ole:
            data = ole.openstream("Workbook").read()
        out = os.path.join(target, os.path.basename(name)[:-4] + ".workbook")
        with open(out, "wb") as f:
            f.write(data)
        print(f"{out}: {len(data)} bytes")


if __name__ == "__main__":
    main()
