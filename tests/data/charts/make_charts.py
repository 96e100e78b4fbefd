#!/usr/bin/python3
"""Makes the chart test files of this folder: a data sheet (months in A2:A6, two series in B and C with their
names in row 1) and six charts over it (bar, line, area, pie, scatter, radar), built with openpyxl and saved as
.xls by LibreOffice:
  charts_embedded.xls  the six charts on the data sheet;
  charts_sheets.xls    one chart sheet per chart (LibreOffice writes each as a sheet holding the chart object).
Usage: /usr/bin/python3 make_charts.py [output folder]   (made once; the files are kept in the repository)
"""
import os
import shutil
import subprocess
import sys
import tempfile

from openpyxl import Workbook
from openpyxl.chart import AreaChart, BarChart, LineChart, PieChart, RadarChart, Reference, ScatterChart, Series

KINDS = [("bar", BarChart), ("line", LineChart), ("area", AreaChart), ("pie", PieChart),
         ("scatter", ScatterChart), ("radar", RadarChart)]


def data_sheet(wb):
    ws = wb.active
    ws.title = "Data"
    ws.append(["Month", "North", "South"])
    for i, (north, south) in enumerate([(3, 5), (7, 2), (4, 6), (8, 1), (6, 4)]):
        ws.append([f"M{i + 1}", north, south])
    return ws


def chart(kind, cls, ws):
    c = cls()
    c.title = kind
    months = Reference(ws, min_col=1, min_row=2, max_row=6)
    if kind == "scatter":
        for col in (2, 3):
            c.series.append(Series(Reference(ws, min_col=col, min_row=2, max_row=6), months,
                                   title=ws.cell(1, col).value))
        return c
    c.add_data(Reference(ws, min_col=2, max_col=2 if kind == "pie" else 3, min_row=1, max_row=6), titles_from_data=True)
    c.set_categories(months)
    return c


def build(path, chart_sheets):
    wb = Workbook()
    ws = data_sheet(wb)
    for i, (kind, cls) in enumerate(KINDS):
        if chart_sheets:
            wb.create_chartsheet(kind).add_chart(chart(kind, cls, ws))
        else:
            ws.add_chart(chart(kind, cls, ws), f"E{1 + 16 * i}")
    wb.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    work = tempfile.mkdtemp()
    try:
        for name, chart_sheets in (("charts_embedded", False), ("charts_sheets", True)):
            xlsx = os.path.join(work, name + ".xlsx")
            build(xlsx, chart_sheets)
            subprocess.run(["soffice", "--headless", "--convert-to", "xls", "--outdir", out, xlsx], check=True,
                           stdout=subprocess.DEVNULL)
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
