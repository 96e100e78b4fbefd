#!/usr/bin/env python3
"""Prints the NAME records of a .xls file as an independent reader (python3-xlrd) sees them, in file
order: the name (built-in names as xlrd spells them), the option word and the stored sheet word,
separated by tabs, with the name escaped as Python writes it. The last line is "end" when the
reader read the whole file."""
import sys

import xlrd
import xlrd.book

# Only the records' fields are printed: the reader's own evaluation of name formulas, which fails on
# some files, is left out.
xlrd.book.evaluate_name_formula = lambda *args, **kwargs: None


def main(path):
    book = xlrd.open_workbook(path, formatting_info=False)
    for name in book.name_obj_list:
        print("%s\t%d\t%d" % (name.name.encode("unicode_escape").decode("ascii"), name.option_flags,
                              name.excel_sheet_index))
    print("end")


if __name__ == "__main__":
    main(sys.argv[1])
