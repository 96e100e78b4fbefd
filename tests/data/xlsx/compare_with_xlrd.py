#!/usr/bin/env python3
"""Compares the cell values python3-xlrd reads in a binary workbook with the values python3-openpyxl
reads in the package it was saved as. Prints each difference and exits with 1 when there is one.

Usage: compare_with_xlrd.py ORIGINAL.xls SAVED.xlsx
"""
import sys
import warnings

import openpyxl
import xlrd
from openpyxl.utils.datetime import to_excel

warnings.simplefilter("ignore")

ERRORS = {0x00: "#NULL!", 0x07: "#DIV/0!", 0x0F: "#VALUE!", 0x17: "#REF!", 0x1D: "#NAME?", 0x24: "#NUM!",
          0x2A: "#N/A"}


def expected(cell):
    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
        return None
    if cell.ctype == xlrd.XL_CELL_TEXT:
        return cell.value if cell.value != "" else None
    if cell.ctype in (xlrd.XL_CELL_NUMBER, xlrd.XL_CELL_DATE):
        return float(cell.value)
    if cell.ctype == xlrd.XL_CELL_BOOLEAN:
        return bool(cell.value)
    if cell.ctype == xlrd.XL_CELL_ERROR:
        return ERRORS.get(cell.value, "?")
    return repr(cell.value)


def actual(value, epoch):
    """The value, and whether it went through openpyxl's date conversion (microseconds, so the
    serial may differ in the last bits)."""
    if value is None or value == "":
        return None, False
    if isinstance(value, bool):
        return value, False
    if isinstance(value, (int, float)):
        return float(value), False
    if hasattr(value, "year") or hasattr(value, "hour") or hasattr(value, "seconds"):
        return float(to_excel(value, epoch)), True
    return value, False


def main(original, saved):
    try:
        book = xlrd.open_workbook(original, formatting_info=False)
    except Exception as error:  # a file xlrd itself refuses gives nothing to compare with
        print("xlrd refuses %s: %s" % (original, error))
        sys.exit(0)
    package = openpyxl.load_workbook(saved, data_only=True)
    differences = 0
    for sheet in book.sheets():
        if sheet.name not in package.sheetnames:
            print("sheet %r missing" % sheet.name)
            differences += 1
            continue
        ws = package[sheet.name]
        seen = set()
        for r in range(sheet.nrows):
            for c in range(sheet.ncols):
                want = expected(sheet.cell(r, c))
                got, converted = actual(ws.cell(row=r + 1, column=c + 1).value, package.epoch)
                seen.add((r, c))
                if converted and isinstance(want, float) and abs(want - got) < 1e-10:
                    continue
                if want != got:
                    print("%s!R%dC%d: xlrd %r, openpyxl %r" % (sheet.name, r + 1, c + 1, want, got))
                    differences += 1
        for row in ws.iter_rows():
            for cell in row:
                if cell.value not in (None, "") and (cell.row - 1, cell.column - 1) not in seen:
                    print("%s!%s: extra value %r" % (sheet.name, cell.coordinate, cell.value))
                    differences += 1
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
