# Prints what openpyxl reads of a workbook, one fact per line, for the .xlsx loader's tests:
#   S <tab> sheet name                      (in tab order)
#   C <tab> sheet <tab> row <tab> col <tab> kind <tab> text   (0-based; kinds n b e s f)
#   R <tab> sheet <tab> row <tab> height in points or "" <tab> hidden 0/1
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

book = openpyxl.load_workbook(sys.argv[1])
for name in book.sheetnames:
    print("S\t" + text(name))
for index, ws in enumerate(book.worksheets):
    for row in ws.iter_rows():
        for cell in row:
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
