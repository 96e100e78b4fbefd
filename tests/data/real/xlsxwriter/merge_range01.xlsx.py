import sys, zipfile, openpyxl
for r in openpyxl.load_workbook(sys.argv[1]).active.merged_cells.ranges: print(r.coord)
