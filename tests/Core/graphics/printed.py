#!/usr/bin/python3
"""The independent side of the printing tests: PDF documents read with poppler-utils and Pillow.

  printed.py info FILE            prints "pages N", "title T" and "page I WIDTH HEIGHT" (points) per page
  printed.py colours FILE PAGE X,Y ...   renders the page at 72 dpi (a pixel is a point) and prints
                                  the colour at each point as RRGGBB
"""
import os
import re
import subprocess
import sys
import tempfile
from PIL import Image


def pdfinfo(path, *extra):
    return subprocess.run(["pdfinfo", *extra, path], check=True, capture_output=True, text=True).stdout


def info(path):
    text = pdfinfo(path)
    pages = int(re.search(r"^Pages:\s+(\d+)", text, re.M).group(1))
    title = re.search(r"^Title:\s*(.*)$", text, re.M)
    print("pages", pages)
    print("title", title.group(1) if title else "")
    sizes = pdfinfo(path, "-f", "1", "-l", str(pages))
    for number, width, height in re.findall(r"^Page\s+(\d+) size:\s+([\d.]+) x ([\d.]+) pts", sizes, re.M):
        print("page", number, width, height)


def colours(path, page, points):
    with tempfile.TemporaryDirectory() as folder:
        stem = os.path.join(folder, "page")
        subprocess.run(["pdftoppm", "-r", "72", "-f", page, "-l", page, "-singlefile", "-png", path, stem],
                       check=True)
        img = Image.open(stem + ".png").convert("RGB")
        out = []
        for point in points:
            x, y = (int(v) for v in point.split(","))
            out.append("%02x%02x%02x" % img.getpixel((x, y)))
        print(" ".join(out))


if __name__ == "__main__":
    if sys.argv[1] == "info":
        info(sys.argv[2])
    elif sys.argv[1] == "colours":
        colours(sys.argv[2], sys.argv[3], sys.argv[4:])
