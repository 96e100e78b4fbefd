#!/usr/bin/env python3
"""Compares two packages as python3-openpyxl reads them: for every worksheet of the first, the sheet
of the same name in the second must hold the same values (formula results as cached; dates as their
serial numbers, since the date formats travel with the styles) and the same formulas. With --all,
also every other aspect of the sheets a user sees and prints: cell styles (number format, font,
fill, borders, alignment, protection), merged blocks, column widths and row heights, data
validations, hyperlinks, panes and selections, sheet protection, page setup, margins, print
options, headers and footers, page breaks, sheet properties (tab colour, outline and fit-to-page
flags), the auto filter, and the defined names. Prints each difference and exits with 1 when there
is one.

Usage: compare_packages.py [--all] ORIGINAL.xlsx SAVED.xlsx [ORIGINAL.xlsx SAVED.xlsx ...]
With several pairs, the differences of each pair follow a line naming its original.
"""
import sys
import warnings

import openpyxl
from openpyxl.cell.cell import Cell
from openpyxl.utils.datetime import to_excel

from package_pairs import compare_pairs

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


def color(c):
    if c is None:
        return None
    if c.type == "rgb":
        # Alpha is not kept by every writer; the colour is.
        return ("rgb", str(c.rgb)[-6:].upper(), round(c.tint or 0, 6))
    if c.type == "theme":
        return ("theme", c.theme, round(c.tint or 0, 6))
    if c.type == "indexed":
        return ("indexed", c.indexed, round(c.tint or 0, 6))
    return (c.type, round(c.tint or 0, 6))


def side(s):
    return (s.style, color(s.color) if s.style else None)


def style(cell):
    f, fill, b, a, p = cell.font, cell.fill, cell.border, cell.alignment, cell.protection
    font = (f.name, float(f.sz or 0), bool(f.b), bool(f.i), f.u, bool(f.strike), f.vertAlign, color(f.color))
    if fill.fill_type is None or fill.fill_type == "none":
        filled = None
    elif hasattr(fill, "patternType"):
        filled = (fill.patternType, color(fill.fgColor), color(fill.bgColor) if fill.patternType != "solid" else None)
    else:
        filled = ("gradient", fill.type, fill.degree, tuple((round(s.position, 6), color(s.color)) for s in fill.stop))
    borders = (side(b.left), side(b.right), side(b.top), side(b.bottom), side(b.diagonal), bool(b.diagonalUp),
               bool(b.diagonalDown))
    align = (a.horizontal, a.vertical, bool(a.wrap_text), int(a.indent or 0), int(a.text_rotation or 0),
             bool(a.shrink_to_fit))
    return (cell.number_format, font, filled, borders, align, bool(p.locked), bool(p.hidden))


def styles(sheet):
    # A cell one file writes empty with the default format and the other leaves out looks the same.
    default = style(Cell(sheet, row=1, column=1))
    found = {}
    for row in sheet.iter_rows():
        for cell in row:
            if style(cell) != default:
                found[cell.coordinate] = style(cell)
    return found


def columns(sheet):
    found = {}
    for key, d in sheet.column_dimensions.items():
        if d.customWidth or d.hidden or d.outlineLevel:
            found[(d.min, d.max)] = (round(d.width or 0, 4) if d.customWidth else None, bool(d.hidden),
                                     d.outlineLevel or 0)
    return found


def rows(sheet):
    # A row of the sheet's default height may leave its height out.
    default = sheet.sheet_format.defaultRowHeight
    found = {}
    for key, d in sheet.row_dimensions.items():
        if d.customHeight or d.hidden or d.outlineLevel:
            height = d.height if d.height is not None else default
            if height == default and not d.hidden and not d.outlineLevel:
                continue
            found[key] = (round(height or 0, 4) if d.customHeight else None, bool(d.hidden), d.outlineLevel or 0)
    return found


def validations(sheet):
    return sorted((str(v.sqref), v.type, v.operator, v.formula1, v.formula2, bool(v.allow_blank),
                   bool(v.showDropDown), v.errorTitle, v.error, v.promptTitle, v.prompt, v.errorStyle,
                   bool(v.showErrorMessage), bool(v.showInputMessage)) for v in sheet.data_validations.dataValidation)


def links(sheet):
    return sorted((h.ref, h.target, h.location, h.tooltip, h.display) for h in sheet._hyperlinks)


def view(sheet):
    v = sheet.sheet_view
    pane = v.pane
    panes = None if pane is None else (pane.xSplit, pane.ySplit, pane.topLeftCell, pane.activePane, pane.state)
    # A selection of the first cell is what a view without one shows; with panes, the selection of
    # the active pane is the one a user sees.
    selections = sorted((s.pane, s.activeCell, str(s.sqref)) for s in v.selection
                        if (s.activeCell, str(s.sqref)) not in ((None, "A1"), ("A1", "A1"))
                        and (pane is None or s.pane == pane.activePane))
    # A view scrolled to A1 at 100 % reads the same whether or not it states so.
    return (panes, selections, v.showGridLines, v.showRowColHeaders, v.zoomScale or 100, v.rightToLeft,
            v.topLeftCell or "A1", v.view, v.tabSelected, v.showZeros)


def protection(sheet):
    p = sheet.protection
    return (p.sheet, p.objects, p.scenarios, p.formatCells, p.formatColumns, p.formatRows, p.insertColumns,
            p.insertRows, p.insertHyperlinks, p.deleteColumns, p.deleteRows, p.selectLockedCells, p.sort,
            p.autoFilter, p.pivotTables, p.selectUnlockedCells, p.password)


def printing(sheet):
    s, m, o, h = sheet.page_setup, sheet.page_margins, sheet.print_options, sheet.HeaderFooter
    # The first page number is 1 unless given.
    setup = (s.orientation, s.paperSize, s.scale, s.fitToWidth, s.fitToHeight,
             s.firstPageNumber if s.firstPageNumber is not None else 1,
             s.useFirstPageNumber, s.pageOrder, s.blackAndWhite, s.draft, s.cellComments, s.errors,
             s.horizontalDpi, s.verticalDpi, s.copies)
    margins = (m.left, m.right, m.top, m.bottom, m.header, m.footer)
    options = (o.horizontalCentered, o.verticalCentered, o.headings, o.gridLines)
    texts = tuple(str(getattr(h, part)) for part in ("oddHeader", "oddFooter", "evenHeader", "evenFooter",
                                                     "firstHeader", "firstFooter"))
    breaks = (sorted((b.id, b.min, b.max) for b in sheet.row_breaks.brk),
              sorted((b.id, b.min, b.max) for b in sheet.col_breaks.brk))
    return (setup, margins, options, texts, h.differentOddEven, h.differentFirst, breaks)


def properties(sheet):
    p = sheet.sheet_properties
    outline = p.outlinePr
    setup = p.pageSetUpPr
    return (color(p.tabColor), p.codeName,
            None if outline is None else (outline.summaryBelow, outline.summaryRight, outline.applyStyles),
            None if setup is None else (setup.fitToPage, setup.autoPageBreaks), sheet.auto_filter.ref,
            sheet.sheet_format.defaultRowHeight, sheet.sheet_format.customHeight)


ASPECTS = (("styles", styles), ("columns", columns), ("rows", rows), ("validations", validations),
           ("links", links), ("view", view), ("protection", protection), ("printing", printing),
           ("properties", properties))


def names(book):
    found = set()
    for n in book.defined_names.definedName if hasattr(book.defined_names, "definedName") else book.defined_names.values():
        found.add((n.name, n.localSheetId, n.attr_text, bool(n.hidden)))
    for sheet in book.worksheets:
        for key, n in getattr(sheet, "defined_names", {}).items():
            found.add((n.name, sheet.title, n.attr_text, bool(n.hidden)))
        if sheet.print_title_rows or sheet.print_title_cols:
            found.add(("titles", sheet.title, str(sheet.print_title_rows), str(sheet.print_title_cols)))
        if sheet.print_area:
            found.add(("area", sheet.title, str(sheet.print_area), False))
    return sorted(found, key=repr)


def main(original, saved, everything):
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
            if values == 1 and everything:
                for aspect, read in ASPECTS:
                    x, y = read(sheet), read(other)
                    if isinstance(x, dict):
                        for key in sorted(set(x) | set(y), key=repr):
                            if x.get(key) != y.get(key):
                                differences.append("%s %s %s: %r, then %r" % (sheet.title, aspect, key, x.get(key),
                                                                               y.get(key)))
                    elif x != y:
                        differences.append("%s %s: %r, then %r" % (sheet.title, aspect, x, y))
                ma = sorted(str(r) for r in sheet.merged_cells.ranges)
                mb = sorted(str(r) for r in other.merged_cells.ranges)
                if ma != mb:
                    differences.append("%s merged: %r, then %r" % (sheet.title, ma, mb))
    if everything:
        na, nb = names(before[1]), names(after[1])
        if na != nb:
            differences.append("names: %r, then %r" % (na, nb))
    return differences[:40]


if __name__ == "__main__":
    flags = [a for a in sys.argv[1:] if a.startswith("--")]
    files = [a for a in sys.argv[1:] if not a.startswith("--")]
    compare_pairs(files, lambda original, saved: main(original, saved, "--all" in flags))
