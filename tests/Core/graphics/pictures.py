#!/usr/bin/python3
"""The independent side of the picture tests, with Pillow (Debian's python3-pil).

  pictures.py make DIR     writes the test picture in every format and layout the tests decode
  pictures.py read FILE [PAGE]  prints "FORMAT WIDTH HEIGHT" and then every pixel as RRGGBBAA, row by row
  pictures.py pages FILE   prints the number of pages and the mode of each
"""
import sys
from PIL import Image

# 5 x 3: odd sizes, so that rows need padding; one transparent pixel.
PIXELS = [
    (255, 0, 0, 255), (0, 255, 0, 255), (0, 0, 255, 255), (255, 255, 255, 255), (0, 0, 0, 255),
    (255, 255, 0, 255), (0, 255, 255, 255), (255, 0, 255, 255), (128, 128, 128, 255), (0, 0, 0, 0),
    (10, 20, 30, 255), (200, 100, 50, 255), (50, 100, 200, 255), (255, 128, 0, 255), (64, 0, 128, 255),
]


def picture(mode="RGBA"):
    img = Image.new("RGBA", (5, 3))
    img.putdata(PIXELS)
    if mode == "RGBA":
        return img
    if mode == "RGB":
        return img.convert("RGB")
    if mode == "P":  # palette with index 9 transparent
        p = img.convert("RGB").quantize(colors=256, method=Image.Quantize.FASTOCTREE, dither=Image.Dither.NONE)
        return p
    return img.convert(mode)


def make(folder):
    big = Image.new("RGB", (64, 48))
    big.putdata([((x * 4) % 256, (y * 5) % 256, (x * y) % 256) for y in range(48) for x in range(64)])
    saves = [
        ("rgba.png", picture(), {}),
        ("rgb_interlaced.png", picture("RGB"), {"interlace": 1}),
        ("mono.png", picture("1"), {}),
        ("baseline.jpg", big, {"quality": 95}),
        ("progressive.jpg", big, {"quality": 95, "progressive": True}),
        ("gray.jpg", big.convert("L"), {"quality": 95}),
        ("cmyk.jpg", big.convert("CMYK"), {"quality": 95}),
        ("palette.gif", picture(), {"transparency": 0}),
        ("interlaced.gif", big.convert("P"), {"interlace": True}),
        ("rgb.tif", picture("RGB"), {}),
        ("rgba_lzw.tif", picture(), {"compression": "tiff_lzw"}),
        ("palette.tif", picture("P"), {}),
        ("rgb24.bmp", picture("RGB"), {}),
        ("palette8.bmp", picture("P"), {}),
        ("mono1.bmp", picture("1"), {}),
        ("bgra32.bmp", picture(), {}),
    ]
    for name, img, options in saves:
        if name == "palette.gif":
            # Index 0 is transparent and holds the transparent pixel; the rest as they are.
            img = Image.new("P", (5, 3))
            palette = [0, 0, 0] + [c for px in PIXELS if px[3] for c in px[:3]]
            img.putpalette(palette + [0] * (768 - len(palette)))
            data, i = [], 1
            for px in PIXELS:
                data.append(i if px[3] else 0)
                i += 1 if px[3] else 0
            img.putdata(data)
        img.save(f"{folder}/{name}", **options)


def read(path, page="0"):
    img = Image.open(path)
    img.seek(int(page))
    img.load()
    print(img.format, img.width, img.height)
    rgba = img.convert("RGBA")
    print(" ".join("%02x%02x%02x%02x" % px for px in rgba.getdata()))


def pages(path):
    img = Image.open(path)
    modes = []
    for i in range(getattr(img, "n_frames", 1)):
        img.seek(i)
        modes.append(img.mode)
    print(len(modes), " ".join(modes))


if __name__ == "__main__":
    {"make": make, "read": read, "pages": pages}[sys.argv[1]](*sys.argv[2:])
