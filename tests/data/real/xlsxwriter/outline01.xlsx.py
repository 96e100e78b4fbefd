import sys, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
print(''.join('%d:%d ' % (r, d.outline_level) for r, d in sorted(ws.row_dimensions.items()) if d.outline_level), end='')
print(1 if ws.sheet_properties.outlinePr is None or ws.sheet_properties.outlinePr.summaryBelow is not False else 0)
