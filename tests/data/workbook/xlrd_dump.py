#!/usr/bin/env python3
"""Prints what an independent reader (python3-xlrd) sees in a .xls file: per sheet its name,
visibility and size, then every cell with its type, value and the format it shows with (number
format, font), one line each, so that two files can be compared line by line."""
import sys

import xlrd


def cell_format(book, xf_index):
    if not book.xf_list:
        return "-"
    xf = book.xf_list[xf_index]
    font = book.font_list[xf.font_index]
    number_format = book.format_map[xf.format_key].format_str if xf.format_key in book.format_map else "?"
    return "%s|%s|%d|%d|%d|%d" % (number_format, font.name, font.height, font.weight, font.italic,
                                  font.colour_index)


def main(path):
    try:
        book = xlrd.open_workbook(path, formatting_info=True)
    except AttributeError:
        # xlrd's format reading fails on some files its value reading opens: values only then.
        book = xlrd.open_workbook(path)
    print("datemode", book.datemode, "sheets", book.nsheets)
    for sheet in book.sheets():
        print("sheet", repr(sheet.name), sheet.visibility, sheet.nrows, sheet.ncols)
        for r in range(sheet.nrows):
            for c in range(sheet.row_len(r)):
                cell = sheet.cell(r, c)
                if cell.ctype == xlrd.XL_CELL_EMPTY:
                    continue
                print(r, c, cell.ctype, repr(cell.value), cell_format(book, cell.xf_index))


if __name__ == "__main__":
    main(sys.argv[1])
