#!/usr/bin/env python3
"""Compares the parts of a package saved by the engine with the package it was read from:

- the same parts by content type, except the ones the engine leaves out on purpose (the
  calculation chain, which it computes itself; the parts named with --dropped);
- every part of a kept kind (pictures, tables, pivots, custom XML, connections, the VBA project,
  printer settings, chart sheets ...) byte for byte equal to a part of the same name, with
  relationships of the same ids, types and (resolved) targets; chart parts, written anew, with the
  same relationships;
- what python3-openpyxl reads of pictures (anchors to the pixel, bytes), charts (anchors, series
  references), comments (cell, author, text) and tables, sheet by sheet.

Prints each difference and exits with 1 when there is one.

Usage: compare_kept_parts.py [--dropped CONTENT_TYPE]... ORIGINAL SAVED [ORIGINAL SAVED ...]
With several pairs, the differences of each pair follow a line naming its original.
"""
import collections
import posixpath
import sys
import warnings
import zipfile
import xml.etree.ElementTree as ET

from package_pairs import compare_pairs

warnings.simplefilter("ignore")

CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"

# Content types the engine writes anew from its own model; every other part is kept as read.
REWRITTEN = {
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
    "application/vnd.ms-excel.sheet.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.template.main+xml",
    "application/vnd.ms-excel.template.macroEnabled.main+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml",
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml",
    "application/vnd.openxmlformats-officedocument.theme+xml",
    "application/vnd.openxmlformats-package.core-properties+xml",
    "application/vnd.openxmlformats-officedocument.extended-properties+xml",
    "application/vnd.openxmlformats-officedocument.custom-properties+xml",
    "application/vnd.openxmlformats-package.relationships+xml",
    # Comments and the VML drawings of comments and controls (openpyxl compares the comments).
    "application/vnd.openxmlformats-officedocument.spreadsheetml.comments+xml",
    "application/vnd.openxmlformats-officedocument.vmlDrawing",
    # Drawings are written from the sheets' drawing layers (openpyxl compares their pictures and
    # charts); one holding what the layer has no place for is kept, but may be renumbered beside the
    # written ones.
    "application/vnd.openxmlformats-officedocument.drawing+xml",
}
# Written anew from the engine's chart spaces, those of chart objects numbered in the order the
# drawings show them; their relationships keep their ids, types and targets (compared over all such
# parts together, since a part's name may change).
REWRITTEN_KEEPING_RELATIONSHIPS = {"application/vnd.openxmlformats-officedocument.drawingml.chart+xml",
                                   # Tables are written from the sheets' tables (openpyxl compares them), their
                                   # query tables related as read.
                                   "application/vnd.openxmlformats-officedocument.spreadsheetml.table+xml"}
DROPPED = {"application/vnd.openxmlformats-officedocument.spreadsheetml.calcChain+xml"}
# Not counted: the shared strings part comes and goes with the texts the writer shares (an empty
# one is left out, inline strings are shared), relationship parts with the parts they relate.
UNCOUNTED = {
    "application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml",
    "application/vnd.openxmlformats-package.relationships+xml",
}
# Written into every package, also when the original has none.
ALWAYS_WRITTEN = {
    "application/vnd.openxmlformats-officedocument.theme+xml",
    "application/vnd.openxmlformats-package.core-properties+xml",
    "application/vnd.openxmlformats-officedocument.extended-properties+xml",
}


def content_types(package):
    root = ET.fromstring(package.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower(): d.get("ContentType") for d in root.iter(CT + "Default")}
    overrides = {o.get("PartName").lstrip("/").lower(): o.get("ContentType") for o in root.iter(CT + "Override")}
    types = {}
    for name in package.namelist():
        if name == "[Content_Types].xml" or name.endswith("/"):
            continue
        ext = name.rsplit(".", 1)[-1].lower()
        types[name] = overrides.get(name.lower(), defaults.get(ext))
    return types


def relationships(package, name):
    folder, base = posixpath.split(name)
    rels = posixpath.join(folder, "_rels", base + ".rels")
    if rels not in package.namelist():
        return {}
    found = {}
    for r in ET.fromstring(package.read(rels)).iter(REL + "Relationship"):
        target = r.get("Target")
        if r.get("TargetMode") != "External":
            target = posixpath.normpath(posixpath.join("/" + folder, target)).lstrip("/")
        found[r.get("Id")] = (r.get("Type"), target)
    return found


def anchor_facts(anchor):
    """An anchor's kind and corners; offsets and sizes in whole pixels (9525 EMU), the unit the
    engine places objects in."""
    px = lambda emu: round(emu / 9525)
    kind = type(anchor).__name__
    facts = [kind]
    if kind != "AbsoluteAnchor":
        f = anchor._from
        facts.append((f.row, f.col, px(f.rowOff), px(f.colOff)))
    else:
        facts.append((px(anchor.pos.x), px(anchor.pos.y)))
    if kind == "TwoCellAnchor":
        t = anchor.to
        facts.append((t.row, t.col, px(t.rowOff), px(t.colOff)))
    else:
        facts.append((px(anchor.ext.width), px(anchor.ext.height)))
    return tuple(facts)


def series_references(chart):
    refs = []
    for series in chart.series:
        for part in ("tx", "cat", "val", "xVal", "yVal"):
            source = getattr(series, part, None)
            for kind in ("numRef", "strRef"):
                ref = getattr(source, kind, None) if source is not None else None
                if ref is not None:
                    refs.append(ref.f)
    return tuple(refs)


def openpyxl_facts(path):
    """Per sheet what openpyxl reads of the pictures (anchor, bytes), charts (anchor, series
    references), comments (cell, author, text) and tables."""
    import hashlib
    import openpyxl
    facts = {}
    book = openpyxl.load_workbook(path)
    for sheet in book.worksheets:
        # A comment without author is written under the author "a" (openpyxl reads an empty one as
        # "None").
        author = lambda comment: "a" if comment.author in (None, "", "None") else comment.author
        comments = sorted((cell.coordinate, author(cell.comment), cell.comment.text)
                          for row in sheet.iter_rows() for cell in row if cell.comment is not None)
        images = sorted((anchor_facts(i.anchor), hashlib.md5(i._data()).hexdigest()) for i in sheet._images)
        charts = sorted((anchor_facts(c.anchor), series_references(c)) for c in sheet._charts)
        facts[sheet.title] = (images, charts, comments, len(sheet.tables))
    for sheet in book.chartsheets:
        facts[sheet.title] = ("chart sheet", len(sheet._charts))
    return facts


def main(original, saved, dropped):
    differences = []
    a, b = zipfile.ZipFile(original), zipfile.ZipFile(saved)
    ta, tb = content_types(a), content_types(b)
    count = lambda types: collections.Counter(t for t in types.values() if t not in DROPPED | UNCOUNTED | dropped)
    missing, extra = count(ta) - count(tb), count(tb) - count(ta)
    for ctype in ALWAYS_WRITTEN:
        if extra.get(ctype) == 1 and ctype not in count(ta):
            del extra[ctype]
    if missing or extra:
        differences.append("parts by content type: missing %r, added %r" % (dict(missing), dict(extra)))
    kept_relationships = lambda package, types: collections.Counter(
        tuple(sorted(relationships(package, name).items()))
        for name, ctype in types.items() if ctype in REWRITTEN_KEEPING_RELATIONSHIPS)
    if kept_relationships(a, ta) != kept_relationships(b, tb):
        differences.append("relationships of chart parts: %r, then %r" % (kept_relationships(a, ta), kept_relationships(b, tb)))
    for name, ctype in sorted(ta.items()):
        if ctype in REWRITTEN or ctype in REWRITTEN_KEEPING_RELATIONSHIPS or ctype in DROPPED | dropped:
            continue
        if name not in tb:
            differences.append("kept part %s (%s) missing" % (name, ctype))
            continue
        if a.read(name) != b.read(name):
            differences.append("kept part %s differs" % name)
        ra, rb = relationships(a, name), relationships(b, name)
        if ra != rb:
            differences.append("relationships of %s: %r, then %r" % (name, ra, rb))
    try:
        ca = openpyxl_facts(original)
    except Exception:  # openpyxl cannot read every original; compare where it can
        ca = None
    if ca is not None:
        cb = openpyxl_facts(saved)
        for title in sorted(set(ca) | set(cb)):
            if ca.get(title) != cb.get(title):
                differences.append("openpyxl pictures, charts, comments, tables of %s: %r, then %r" %
                                   (title, ca.get(title), cb.get(title)))
    return differences


if __name__ == "__main__":
    args = sys.argv[1:]
    dropped = set()
    while args and args[0] == "--dropped":
        dropped.add(args[1])
        args = args[2:]
    compare_pairs(args, lambda original, saved: main(original, saved, dropped))
