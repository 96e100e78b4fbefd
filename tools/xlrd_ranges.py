#!/usr/bin/python3
"""Writes what python3-xlrd 1.2 reads of the merged cells, hyperlinks and comments of the real BIFF8
workbooks, one line per sheet: file, sheet index, key, value. The range-record tests compare the
engine's reading with it. Run: tools/xlrd_ranges.py FIXTURES_DIR > tests/data/sheets/xlrd_ranges.txt"""
import sys

from xlrd_sheet_settings import biff8_sheets


def sheet_lines(sheet):
    merged = " ".join("%d:%d:%d:%d" % (r1, r2 - 1, c1, c2 - 1) for r1, r2, c1, c2 in sheet.merged_cells)
    links = " ".join("%d:%d:%d:%d:%s:%r:%r" % (h.frowx, h.lrowx, h.fcolx, h.lcolx, h.type, h.url_or_path, h.desc)
                     for h in sheet.hyperlink_list)
    notes = " ".join("%d:%d:%r:%r" % (r, c, n.author, n.text) for (r, c), n in sorted(sheet.cell_note_map.items()))
    return {"merged": merged, "hyperlinks": links, "notes": notes}


def main(fixtures):
    for name, _, index, sheet in biff8_sheets(fixtures):
        for key, value in sheet_lines(sheet).items():
            print("%s|%d|%s|%s" % (name, index, key, value))


if __name__ == "__main__":
    main(sys.argv[1])
