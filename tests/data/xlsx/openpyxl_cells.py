# Prints what openpyxl reads of a workbook, one fact per line, for the .xlsx loader's tests:
#   S <tab> sheet name                      (in tab order)
#   C <tab> sheet <tab> row <tab> col <tab> kind <tab> text   (0-based; kinds n b e s f)
#   R <tab> sheet <tab> row <tab> height in points or "" <tab> hidden 0/1
#   N <tab> name <tab> sheet scope or "" <tab> formula      (openpyxl keeps print areas apart)
#   M <tab> sheet <tab> merged range
#   H <tab> sheet <tab> ref <tab> target <tab> location <tab> display <tab> tooltip
#   W <tab> sheet <tab> min <tab> max <tab> width or "" <tab> hidden 0/1   (column runs)
#   D <tab> sheet <tab> default row height in points <tab> frozen top-left cell or ""
#   V <tab> sheet <tab> first range of sqref <tab> type <tab> operator <tab> formula1 <tab> formula2
# Numbers are written with repr, dates as serials of the workbook's date system, formulas without "=".
import re
import sys
import openpyxl
from openpyxl.utils.datetime import to_excel

# openpyxl leaves the Office escape "_xHHHH_" of shared strings as written; spreadsheets show the
# character it stands for.
def unescape(s):
    return re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), s)

def text(s):
    return s.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")

def opt(v):
    return "" if v is None else text(str(v))


def dump(path):
    book = openpyxl.load_workbook(path)
    for name in book.sheetnames:
        print("S\t" + text(name))

    for dn in book.defined_names.definedName:
        print("N\t%s\t%s\t%s" % (text(dn.name), opt(dn.localSheetId), opt(dn.attr_text)))
    for index, ws in enumerate(book.worksheets):
        print("D\t%d\t%s\t%s" % (index, repr(float(ws.sheet_format.defaultRowHeight)), opt(ws.freeze_panes)))
        for d in ws.column_dimensions.values():
            if d.min is not None and (d.customWidth or d.hidden):
                print("W\t%d\t%d\t%d\t%s\t%d" % (index, d.min, d.max, repr(float(d.width)) if d.customWidth else "", 1 if d.hidden else 0))
        for r in ws.merged_cells.ranges:
            print("M\t%d\t%s" % (index, str(r)))
        for dv in ws.data_validations.dataValidation:
            first = str(dv.sqref).split()[0]
            print("V\t%d\t%s\t%s\t%s\t%s\t%s" % (index, first, opt(dv.type), opt(dv.operator), opt(dv.formula1), opt(dv.formula2)))
        for row in ws.iter_rows():
            for cell in row:
                link = cell.hyperlink
                if link is not None:
                    print("H\t%d\t%s\t%s\t%s\t%s\t%s" % (index, link.ref, opt(link.target), opt(link.location), opt(link.display), opt(link.tooltip)))
                v = cell.value
                if v is None:
                    continue
                where = "C\t%d\t%d\t%d\t" % (index, cell.row - 1, cell.column - 1)
                if cell.data_type == "f":
                    print(where + "f\t" + text(str(v)[1:]))
                elif cell.data_type == "e":
                    print(where + "e\t" + text(str(v)))
                elif isinstance(v, bool):
                    print(where + "b\t" + ("1" if v else "0"))
                elif isinstance(v, (int, float)):
                    print(where + "n\t" + repr(float(v)))
                elif cell.is_date:
                    print(where + "n\t" + repr(float(to_excel(v, epoch=book.epoch))))
                else:
                    print(where + "s\t" + text(unescape(str(v))))
        for r, dim in sorted(ws.row_dimensions.items()):
            if dim.ht is not None or dim.hidden:
                print("R\t%d\t%d\t%s\t%d" % (index, r - 1, "" if dim.ht is None else repr(float(dim.ht)), 1 if dim.hidden else 0))


# With more than one file, each file's lines follow a line "F <tab> path", and a file openpyxl cannot
# read gives a line "E <tab> what" (one start of the interpreter serves them all).
if len(sys.argv) == 2:
    dump(sys.argv[1])
else:
    for path in sys.argv[1:]:
        print("F\t" + path)
        try:
            dump(path)
        except Exception as error:
            print("E\t" + text("%s: %s" % (type(error).__name__, error)))
