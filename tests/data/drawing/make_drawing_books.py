#!/usr/bin/env python3
"""Makes the small .xls workbooks with drawings that the drawing record tests read: xlsxwriter writes
each workbook as .xlsx, LibreOffice (headless) saves it as .xls (BIFF8).

  pictures.xls  a PNG of a few hundred bytes, a JPEG and a BMP, and a PNG of about 30 KB (its
                picture-store entry spans several CONTINUE records)
  objects.xls   two comments, a text box, a column chart and an auto filter

Usage: make_drawing_books.py [output folder]   (needs python3-xlsxwriter, python3-pil, libreoffice-calc)
"""
import io
import os
import random
import shutil
import subprocess
import sys
import tempfile

import xlsxwriter
from PIL import Image


def picture(kind, width, height, noisy=False):
    image = Image.new("RGB", (width, height), (40, 120, 200))
    if noisy:  # random pixels compress badly: a large picture from a small image
        rnd = random.Random(47)
        image.putdata([(rnd.randrange(256), rnd.randrange(256), rnd.randrange(256)) for _ in range(width * height)])
    else:
        for x in range(width):
            image.putpixel((x, x * height // width), (250, 200, 20))
    out = io.BytesIO()
    image.save(out, kind)
    return out.getvalue()


def pictures_book(path, folder):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Pildid")
    sheet.write("A1", "pictures")
    for name, data, cell in [("small.png", picture("PNG", 30, 20), "B2"), ("photo.jpg", picture("JPEG", 40, 30), "E2"),
                             ("plain.bmp", picture("BMP", 16, 12), "B12"),
                             ("large.png", picture("PNG", 100, 100, noisy=True), "E12")]:
        file = os.path.join(folder, name)
        with open(file, "wb") as f:
            f.write(data)
        sheet.insert_image(cell, file)
    book.close()


def objects_book(path):
    book = xlsxwriter.Workbook(path)
    sheet = book.add_worksheet("Objektid")
    sheet.write_row("A1", ["nimi", "arv"])
    for row, (name, value) in enumerate([("a", 3), ("b", 5), ("c", 2), ("d", 7)], start=1):
        sheet.write_row(row, 0, [name, value])
    sheet.autofilter("A1:B5")
    sheet.write_comment("A2", "first comment")
    sheet.write_comment("B3", "second, longer comment text")
    sheet.insert_textbox("D2", "a text box", {"width": 160, "height": 60})
    chart = book.add_chart({"type": "column"})
    chart.add_series({"values": "=Objektid!$B$2:$B$5", "categories": "=Objektid!$A$2:$A$5"})
    sheet.insert_chart("D8", chart)
    book.close()


def to_xls(xlsx, out_folder):
    subprocess.run(["soffice", "--headless", "--convert-to", "xls:MS Excel 97", "--outdir", out_folder, xlsx],
                   check=True, stdout=subprocess.DEVNULL)


def main():
    out = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__)))
    work = tempfile.mkdtemp()
    try:
        pictures_book(os.path.join(work, "pictures.xlsx"), work)
        objects_book(os.path.join(work, "objects.xlsx"))
        for name in ("pictures", "objects"):
            to_xls(os.path.join(work, name + ".xlsx"), work)
            shutil.copy(os.path.join(work, name + ".xls"), os.path.join(out, name + ".xls"))
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    main()
