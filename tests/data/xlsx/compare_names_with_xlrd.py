#!/usr/bin/env python3
"""Compares the defined names python3-xlrd decompiles in a binary workbook with those python3-openpyxl
reads in the package it was saved as. Prints each difference and exits with 1 when there is one.

The two spell a few things differently, which is not a difference: xlrd writes numbers as floats
("2.0"), drops the blanks a formula stored, and wraps relative references at the 65536 rows of binary
files (the package's sheets have 1048576); openpyxl moves print areas and titles to their sheets.

Usage: compare_names_with_xlrd.py ORIGINAL.xls SAVED.xlsx
"""
import re
import subprocess
import sys
import warnings

import openpyxl

warnings.simplefilter("ignore")
HERE = sys.path[0]


def normalised(text):
    text = re.sub(r"(?<![\w.$])(\d+)\.0\b", r"\1", text)
    return text.replace(" ", "")


def main(original, saved):
    lines = subprocess.run(["/usr/bin/python3", HERE + "/../formula/xlrd_names.py", original],
                           capture_output=True, text=True).stdout.splitlines()
    expected = dict(line.split("\t", 1) for line in lines if "\t" in line)
    package = openpyxl.load_workbook(saved)
    actual = {}
    for name in package.defined_names.definedName:  # built-in names without their "_xlnm." prefix, as xlrd
        actual[name.name.replace("_xlnm.", "", 1)] = name.attr_text
    for sheet in package.worksheets:
        for name, value in getattr(sheet, "defined_names", {}).items():
            actual[name] = value.attr_text
    differences = 0
    for name, text in sorted(expected.items()):
        if name.startswith("Print_") or re.search(r"\d{5}", text):
            continue
        if name not in actual or normalised(actual[name]) != normalised(text):
            print("%s: xlrd %r, openpyxl %r" % (name, text, actual.get(name)))
            differences += 1
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
