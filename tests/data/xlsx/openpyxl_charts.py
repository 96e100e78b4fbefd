#!/usr/bin/env python3
"""The charts of a workbook as openpyxl's chart reader sees them, one fact per line:
  chart <sheet> <n> <type>                       each chart group of the n-th chart of a sheet
  series <sheet> <n> <type> <i> <part>=<reference> ...
  cache <sheet> <n> <type> <i> <part> ok         the cache holds the current values of the cells
  cache <sheet> <n> <type> <i> <part> differs: <cache> <cells>
A chart sheet counts as a sheet. Usage: openpyxl_charts.py FILE...
With more than one file, each file's lines follow a line "file <path>", and a file openpyxl cannot read
gives a line "error <what>" (one start of the interpreter serves them all).
"""
import re
import sys
import warnings

import datetime

import openpyxl
from openpyxl.utils.cell import range_boundaries
from openpyxl.utils.datetime import to_excel

warnings.simplefilter("ignore")

PARTS = ("tx", "cat", "val", "xVal", "yVal", "bubbleSize")


def references(source):
    """The (kind, reference, cache) of a data source: numRef, strRef or multiLvlStrRef."""
    if source is None:
        return None
    for kind in ("numRef", "strRef", "multiLvlStrRef"):
        ref = getattr(source, kind, None)
        if ref is not None:
            cache = getattr(ref, "numCache", None) or getattr(ref, "strCache", None)
            return kind, ref.f, cache
    return None


def areas(workbook, formula):
    """The cells of a reference formula, area by area, row by row."""
    text = formula.strip()
    if text.startswith("(") and text.endswith(")"):
        text = text[1:-1]
    cells = []
    for part in re.findall(r"(?:'(?:[^']|'')*'|[^,'])+", text):
        sheet, _, rng = part.rpartition("!")
        sheet = sheet[1:-1].replace("''", "'") if sheet.startswith("'") else sheet
        left, top, right, bottom = range_boundaries(rng.replace("$", ""))
        ws = workbook[sheet]
        for row in ws.iter_rows(min_row=top, max_row=bottom, min_col=left, max_col=right):
            cells.extend(cell.value for cell in row)
    return cells


def same(cached, value, numeric):
    if isinstance(value, (datetime.datetime, datetime.date)):
        value = to_excel(value)
    if value is None:
        return cached is None
    if numeric:
        expected = value if isinstance(value, (int, float)) and not isinstance(value, bool) else 0
        try:
            return cached is not None and abs(float(cached) - float(expected)) <= 1e-9 * max(1, abs(float(expected)))
        except ValueError:
            return False
    if isinstance(value, (int, float)) and cached is not None:
        try:
            return float(cached) == float(value)
        except ValueError:
            return False
    return cached == str(value)


def cache_values(kind, cache, count):
    if cache is None:
        return None
    points = {pt.idx: pt.v for pt in (cache.pt or [])}
    return [points.get(i) for i in range(count)]


def main(path):
    workbook = openpyxl.load_workbook(path)
    sheets = [(ws.title, ws) for ws in workbook.worksheets] + [(cs.title, cs) for cs in workbook.chartsheets]
    for title, sheet in sheets:
        for n, chart in enumerate(getattr(sheet, "_charts", [])):
            for group in getattr(chart, "_charts", None) or [chart]:
                kind_name = type(group).__name__
                print("chart", title, n, kind_name)
                for i, series in enumerate(group.series):
                    facts = []
                    for part in PARTS:
                        source = getattr(series, part, None)
                        found = references(source)
                        if found is None:
                            continue
                        kind, formula, cache = found
                        facts.append(f"{part}={kind}:{formula}")
                        if kind == "multiLvlStrRef" or formula is None:
                            continue
                        try:
                            cells = areas(workbook, formula)
                        except Exception as error:  # a reference openpyxl cannot resolve
                            print("cache", title, n, kind_name, i, part, "unresolved", formula, error)
                            continue
                        cached = cache_values(kind, cache, len(cells))
                        if cached is not None and cache.ptCount is not None and cache.ptCount != len(cells):
                            print("cache", title, n, kind_name, i, part, "differs: ptCount", cache.ptCount, len(cells))
                        elif cached is None or all(same(c, v, kind == "numRef") for c, v in zip(cached, cells)):
                            print("cache", title, n, kind_name, i, part, "ok" if cached is not None else "none")
                        else:
                            print("cache", title, n, kind_name, i, part, "differs:", cached, cells)
                    print("series", title, n, kind_name, i, " ".join(facts))


if __name__ == "__main__":
    if len(sys.argv) == 2:
        main(sys.argv[1])
    else:
        for file in sys.argv[1:]:
            print("file", file)
            try:
                main(file)
            except Exception as error:
                print("error", type(error).__name__, error)
