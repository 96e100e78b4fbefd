#!/usr/bin/env python3
"""Prints what python3-xlrd 1.2 reads of the view and column settings of every sheet of a .xls file, one
line per value (sheet index, key, value), so that a file and its saved copy can be compared line by line:
column information, row information, default widths and row height, panes, window options, zoom and
page breaks."""
import os
import sys

import xlrd


def sheet_values(sheet):
    yield "defcolwidth", sheet.defcolwidth
    yield "standardwidth", sheet.standardwidth
    yield "defaultrow", "%s %s %s" % (sheet.default_row_height, sheet.default_row_hidden,
                                      sheet.default_row_height_mismatch)
    yield "colinfo", " ".join("%d:%d:%d:%d:%d:%d" % (c, i.width, i.xf_index, i.hidden, i.outline_level, i.collapsed)
                              for c, i in sorted(sheet.colinfo_map.items()))
    yield "rowinfo", " ".join("%d:%d:%d:%d:%d" % (r, i.height, i.hidden, i.outline_level, i.has_default_height)
                              for r, i in sorted(sheet.rowinfo_map.items()))
    yield "frozen", int(sheet.panes_are_frozen)
    yield "panes", "%s %s %s %s %s" % (sheet.vert_split_pos, sheet.horz_split_pos, sheet.horz_split_first_visible,
                                       sheet.vert_split_first_visible, sheet.split_active_pane)
    yield "window2", "%d %d %d %d %d %d %d %d %d" % (
        sheet.show_formulas, sheet.show_grid_lines, sheet.show_sheet_headers, sheet.show_zero_values,
        sheet.automatic_grid_line_colour, sheet.columns_from_right_to_left, sheet.show_outline_symbols,
        sheet.sheet_visible, sheet.show_in_page_break_preview)
    yield "topleft", "%d %d" % (sheet.first_visible_rowx, sheet.first_visible_colx)
    yield "zooms", "%s %s %s" % (sheet.scl_mag_factor, sheet.cached_page_break_preview_mag_factor,
                                 sheet.cached_normal_view_mag_factor)
    yield "hbreaks", " ".join("%d:%d:%d" % b for b in sheet.horizontal_page_breaks)
    yield "vbreaks", " ".join("%d:%d:%d" % b for b in sheet.vertical_page_breaks)


def main(path):
    book = xlrd.open_workbook(path, formatting_info=True, logfile=open(os.devnull, "w"))
    for index in range(book.nsheets):
        for key, value in sheet_values(book.sheet_by_index(index)):
            print("%d|%s|%s" % (index, key, value))


if __name__ == "__main__":
    main(sys.argv[1])
