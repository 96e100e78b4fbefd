#!/usr/bin/python3
"""Writes what python3-xlrd 1.2 reads of the sheet settings of the real BIFF8 workbooks, one line per
value: file, stream offset of the sheet's BOF, key, value. The sheet-setting tests compare the engine's
reading with it. Run: tools/xlrd_sheet_settings.py FIXTURES_DIR > tests/data/sheets/xlrd_sheet_settings.txt"""
import os
import sys

import xlrd


def sheet_lines(book, sheet, offset):
    values = {}
    values["defcolwidth"] = sheet.defcolwidth
    values["standardwidth"] = sheet.standardwidth
    values["colinfo"] = " ".join(
        "%d:%d:%d:%d:%d:%d" % (c, i.width, i.xf_index, i.hidden, i.outline_level, i.collapsed)
        for c, i in sorted(sheet.colinfo_map.items()))
    values["frozen"] = int(sheet.panes_are_frozen)
    values["panes"] = "%s %s %s %s %s" % (sheet.vert_split_pos, sheet.horz_split_pos, sheet.horz_split_first_visible,
                                          sheet.vert_split_first_visible, sheet.split_active_pane)
    values["window2"] = "%d %d %d %d %d %d %d %d %d %d %d %d" % (
        sheet.show_formulas, sheet.show_grid_lines, sheet.show_sheet_headers, sheet.panes_are_frozen,
        sheet.show_zero_values, sheet.automatic_grid_line_colour, sheet.columns_from_right_to_left,
        sheet.show_outline_symbols, sheet.remove_splits_if_pane_freeze_is_removed, sheet.sheet_selected,
        sheet.sheet_visible, sheet.show_in_page_break_preview)
    values["topleft"] = "%d %d" % (sheet.first_visible_rowx, sheet.first_visible_colx)
    values["gridcolour"] = sheet.gridline_colour_index
    values["zooms"] = "%s %s %s" % (sheet.scl_mag_factor, sheet.cached_page_break_preview_mag_factor,
                                    sheet.cached_normal_view_mag_factor)
    values["hbreaks"] = " ".join("%d:%d:%d" % b for b in sheet.horizontal_page_breaks)
    values["vbreaks"] = " ".join("%d:%d:%d" % b for b in sheet.vertical_page_breaks)
    return ["%d|%s|%s" % (offset, k, v) for k, v in values.items()]


def biff8_sheets(fixtures):
    """Every sheet xlrd opens in the real BIFF8 workbooks: (file name, book, sheet index, sheet)."""
    for folder in ("xlrd", "msoffcrypto"):
        path = os.path.join(fixtures, "real", folder)
        for name in sorted(os.listdir(path)):
            if not name.endswith(".xls") or (folder == "msoffcrypto" and "plain" not in name):
                continue
            try:
                book = xlrd.open_workbook(os.path.join(path, name), formatting_info=True, on_demand=True,
                                          logfile=open(os.devnull, "w"))
            except Exception:
                continue
            if book.biff_version < 80:
                continue
            for index in range(book.nsheets):
                try:
                    sheet = book.get_sheet(index)
                except Exception:
                    continue
                yield name, book, index, sheet


def main(fixtures):
    for name, book, index, sheet in biff8_sheets(fixtures):
        for line in sheet_lines(book, sheet, book._sh_abs_posn[index] - book.base):
            print(name + "|" + line)


if __name__ == "__main__":
    main(sys.argv[1])
