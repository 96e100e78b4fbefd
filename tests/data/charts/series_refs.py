#!/usr/bin/python3
"""Prints the series references of the charts of an .xlsx as openpyxl reads them: one line per series,
"sheet|chart|title|categories|values" (chart: the chart's 0-based place on its sheet; x and y values for a
scatter chart), sheets in workbook order."""
import sys

import openpyxl


def ref(data):
    if data is None:
        return ""
    for kind in ("strRef", "numRef"):
        r = getattr(data, kind, None)
        if r is not None:
            return r.f
    return ""


wb = openpyxl.load_workbook(sys.argv[1])
for sheet in wb._sheets:
    for n, chart in enumerate(getattr(sheet, "_charts", [])):
        for s in chart.series:
            cats = s.cat if s.cat is not None else s.xVal
            values = s.val if s.val is not None else s.yVal
            print("|".join([sheet.title, str(n), ref(s.tx), ref(cats), ref(values)]))
