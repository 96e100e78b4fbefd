#!/usr/bin/env python3
"""Prints the defined names of a .xls file as an independent reader (python3-xlrd) decompiles their
formulas: one line per name, the name and the text separated by a tab."""
import sys

import xlrd
from xlrd import formula


def main(path):
    book = xlrd.open_workbook(path)
    for name in book.name_obj_list:
        try:
            text = formula.decompile_formula(book, name.raw_formula, name.basic_formula_len,
                                             fmlatype=formula.FMLA_TYPE_NAME, browx=-1, bcolx=-1, blah=0)
        except Exception:  # xlrd cannot decompile every formula; those names are not compared
            text = None
        if text is not None:
            print(name.name + "\t" + text)


if __name__ == "__main__":
    main(sys.argv[1])
