import sys, zipfile, openpyxl
print(openpyxl.load_workbook(sys.argv[1]).active.freeze_panes)
