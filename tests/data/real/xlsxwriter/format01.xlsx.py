import sys, zipfile, openpyxl
for ws in openpyxl.load_workbook(sys.argv[1]):
  for r in ws.iter_rows():
    for c in r:
      if c.value is not None:
        print(ws.title, c.coordinate, c.font.name, '%g' % c.font.sz, c.font.b, c.font.i, c.number_format, c.alignment.horizontal)
