#!/usr/bin/env python3
"""Prints what an independent reader (python3-openpyxl) reads in an .xlsx file, one fact a line:

  sheet|<name>|<state>
  cell|<sheet>|<A1>|<type>|<value>          value as read (numbers with repr), dates as serials
  formula|<sheet>|<A1>|<text>               the formula text, without "="
  style|<sheet>|<A1>|<bold>|<italic>|<size>|<font>|<fill rgb>|<number format>|<horizontal>|<left border>
  width|<sheet>|<column letter>|<width>     columns with a width set
  height|<sheet>|<row>|<height>             rows with a height set
  merge|<sheet>|<range>                     merged blocks
  validation|<sheet>|<sqref>|<type>|<operator>|<formula1>|<formula2>|<allowBlank>|<showDropDown>|<errorTitle>|<error>
  link|<sheet>|<cell>|<target>|<location>|<tooltip>|<display>
  extlink|<n>|<target>|<sheet names, comma-separated>|<defined names as name@sheetId, comma-separated>

Usage: openpyxl_dump.py FILE.xlsx
"""
import sys
import warnings

import openpyxl
from openpyxl.utils.datetime import to_excel

warnings.simplefilter("ignore")


def value_text(cell, epoch):
    v = cell.value
    if v is None:
        return None
    if isinstance(v, bool):
        return "bool", "1" if v else "0"
    if isinstance(v, (int, float)):
        return "number", repr(float(v))
    if hasattr(v, "year") or hasattr(v, "seconds"):
        return "number", repr(float(to_excel(v, epoch)))
    return "text", str(v)


def main(path):
    values = openpyxl.load_workbook(path, data_only=True)
    formulas = openpyxl.load_workbook(path, data_only=False)
    epoch = values.epoch
    for ws in values.worksheets:
        print("sheet|%s|%s" % (ws.title, ws.sheet_state))
        fws = formulas[ws.title]
        for row in ws.iter_rows():
            for cell in row:
                vt = value_text(cell, epoch)
                if vt is not None:
                    if cell.data_type == "e":
                        vt = ("error", str(cell.value))
                    print("cell|%s|%s|%s|%s" % (ws.title, cell.coordinate, vt[0], vt[1]))
                f = fws[cell.coordinate].value
                if isinstance(f, str) and f.startswith("="):
                    print("formula|%s|%s|%s" % (ws.title, cell.coordinate, f[1:]))
                if cell.has_style and cell.style_id != 0:
                    fill = cell.fill.fgColor.rgb if cell.fill.fill_type == "solid" else ""
                    print("style|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s" % (
                        ws.title, cell.coordinate, int(bool(cell.font.b)), int(bool(cell.font.i)),
                        cell.font.sz, cell.font.name, fill, cell.number_format,
                        cell.alignment.horizontal, cell.border.left.style))
        for letter, dim in sorted(ws.column_dimensions.items()):
            if dim.customWidth or dim.width:
                print("width|%s|%s|%s" % (ws.title, letter, dim.width))
        for v in ws.data_validations.dataValidation:
            print("validation|%s|%s|%s|%s|%s|%s|%d|%d|%s|%s" % (
                ws.title, v.sqref, v.type, v.operator, v.formula1, v.formula2, bool(v.allow_blank),
                bool(v.showDropDown), v.errorTitle, v.error))
        for row in fws.iter_rows():
            for cell in row:
                if cell.hyperlink is not None:
                    h = cell.hyperlink
                    print("link|%s|%s|%s|%s|%s|%s" % (ws.title, cell.coordinate, h.target, h.location, h.tooltip, h.display))
        for merged in sorted(str(r) for r in ws.merged_cells.ranges):
            print("merge|%s|%s" % (ws.title, merged))
        for index, dim in sorted(ws.row_dimensions.items()):
            if dim.ht is not None:
                print("height|%s|%d|%s" % (ws.title, index, dim.ht))
    # Links to other books, numbered as formulas name them ("[1]").
    for n, link in enumerate(formulas._external_links, 1):
        book = link.externalBook
        sheets = [s if isinstance(s, str) else s.val for s in book.sheetNames.sheetName] if book.sheetNames else []
        names = ["%s@%s" % (d.name, d.sheetId) for d in (book.definedNames or [])]
        print("extlink|%d|%s|%s|%s" % (n, link.file_link.Target if link.file_link else None, ",".join(sheets),
                                       ",".join(names)))


if __name__ == "__main__":
    main(sys.argv[1])
