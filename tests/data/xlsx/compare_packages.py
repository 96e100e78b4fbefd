#!/usr/bin/env python3
"""Compares two packages as python3-openpyxl reads them: for every worksheet of the first, the sheet
of the same name in the second must hold the same values (formula results as cached; dates as their
serial numbers, since the date formats travel with the styles) and the same formulas. With --merges
and --names, also the same merged blocks and defined names. Prints each difference and exits with 1
when there is one.

Usage: compare_packages.py [--merges] [--names] ORIGINAL.xlsx SAVED.xlsx
"""
import sys
import warnings

import openpyxl
from openpyxl.utils.datetime import to_excel

warnings.simplefilter("ignore")


def plain(value, epoch):
    if hasattr(value, "year") or hasattr(value, "hour") or hasattr(value, "seconds"):
        return round(float(to_excel(value, epoch)), 9)
    if isinstance(value, (int, float)) and not isinstance(value, bool):
        return round(float(value), 9)
    return value


def cells(sheet, epoch):
    found = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is not None and cell.value != "":
                found[cell.coordinate] = plain(cell.value, epoch)
    return found


def main(original, saved, merges, names):
    differences = []
    before = [openpyxl.load_workbook(original, data_only=d) for d in (True, False)]
    after = [openpyxl.load_workbook(saved, data_only=d) for d in (True, False)]
    for values, formulas in ((0, "value"), (1, "formula")):
        for sheet in before[values].worksheets:
            if sheet.title not in after[values].sheetnames:
                differences.append("sheet %r missing" % sheet.title)
                continue
            other = after[values][sheet.title]
            a, b = cells(sheet, before[values].epoch), cells(other, after[values].epoch)
            for ref in sorted(set(a) | set(b)):
                if a.get(ref) != b.get(ref):
                    differences.append("%s!%s %s: %r, then %r" % (sheet.title, ref, formulas, a.get(ref), b.get(ref)))
            if values == 0 and merges:
                ma = sorted(str(r) for r in sheet.merged_cells.ranges)
                mb = sorted(str(r) for r in other.merged_cells.ranges)
                if ma != mb:
                    differences.append("%s merged: %r, then %r" % (sheet.title, ma, mb))
    na = sorted((n.name, n.localSheetId, n.attr_text) for n in before[1].defined_names.definedName)
    nb = sorted((n.name, n.localSheetId, n.attr_text) for n in after[1].defined_names.definedName)
    if names and na != nb:
        differences.append("names: %r, then %r" % (na, nb))
    for line in differences[:40]:
        print(line)
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    flags = [a for a in sys.argv[1:] if a.startswith("--")]
    files = [a for a in sys.argv[1:] if not a.startswith("--")]
    main(files[0], files[1], "--merges" in flags, "--names" in flags)
