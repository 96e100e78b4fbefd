#!/usr/bin/env python3
"""Prints where each embedded object and control of a package's first sheet stands and which cells
it links to, as Excel 2010 and later read them (the entry in the Choice of its AlternateContent) and
as the VML shape the entry names says, one line each, by the entry's name (a control's "name", an
object's "progId"):

  NAME entry anchor FROMCOL,FROMROW TOCOL,TOROW   the entry's anchor
  NAME entry fmlaLink TEXT / fmlaRange TEXT       from the form control's properties part
  NAME entry linkedCell TEXT / listFillRange TEXT from the entry itself
  NAME vml anchor C1,R1 C2,R2                      the VML shape's x:Anchor
  NAME vml top LENGTH                              its style's margin-top, when it has one
  NAME vml FmlaLink TEXT / FmlaRange TEXT
  ID group top LENGTH                              a VML group's margin-top, by the group's id
  NAME drawing SHAPE                               the name of the drawing part's shape whose id
                                                   the entry's shapeId is (Excel 2010 and later tie
                                                   the entry to it), "none" for no such shape;
                                                   only for a sheet with a drawing part

Columns and rows 0-based, as both layouts write them.

Usage: object_places.py PACKAGE
"""
import posixpath
import re
import sys
import zipfile
import xml.etree.ElementTree as ET

MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
R_ID = "{http://schemas.openxmlformats.org/officeDocument/2006/relationships}id"
V = "{urn:schemas-microsoft-com:vml}"
O = "{urn:schemas-microsoft-com:office:office}"
X = "{urn:schemas-microsoft-com:office:excel}"


def relationships(package, part):
    folder, name = posixpath.split(part)
    rels = posixpath.join(folder, "_rels", name + ".rels")
    if rels not in package.namelist():
        return {}
    found = {}
    for r in ET.fromstring(package.read(rels)).iter(REL + "Relationship"):
        if r.get("TargetMode") != "External":
            found[r.get("Id")] = (r.get("Type"), posixpath.normpath(posixpath.join(folder, r.get("Target"))))
    return found


def marker(element):
    return "%s,%s" % (element.find(XDR + "col").text, element.find(XDR + "row").text)


def vml_shapes(package, rels):
    shapes = {}
    for rtype, target in rels.values():
        if not rtype.endswith("/vmlDrawing"):
            continue
        for shape in ET.fromstring(package.read(target)).iter(V + "shape"):
            number = re.sub(r"^_x0000_s", "", shape.get(O + "spid") or shape.get("id") or "")
            shapes[number] = shape
    return shapes


def drawing_shapes(package, rels):
    """The names of the shapes of the sheet's drawing parts by their ids; None without a drawing."""
    names = None
    for rtype, target in rels.values():
        if rtype.endswith("/drawing"):
            names = names or {}
            for props in ET.fromstring(package.read(target)).iter(XDR + "cNvPr"):
                names[props.get("id")] = props.get("name")
    return names


def main(path):
    package = zipfile.ZipFile(path)
    sheet_name = "xl/worksheets/sheet1.xml"
    sheet = ET.fromstring(package.read(sheet_name))
    rels = relationships(package, sheet_name)
    shapes = vml_shapes(package, rels)
    drawn = drawing_shapes(package, rels)
    lines = set()
    for tag, properties in (("control", "controlPr"), ("oleObject", "objectPr")):
        for entry in sheet.iter(MAIN + tag):
            pr = entry.find(MAIN + properties)
            if pr is None:
                continue  # a Fallback's bare entry
            key = entry.get("name") or entry.get("progId")
            anchor = pr.find(MAIN + "anchor")
            if anchor is not None:
                lines.add("%s entry anchor %s %s" % (key, marker(anchor.find(MAIN + "from")),
                                                     marker(anchor.find(MAIN + "to"))))
            for name in ("linkedCell", "listFillRange"):
                if pr.get(name):
                    lines.add("%s entry %s %s" % (key, name, pr.get(name)))
            rel = rels.get(entry.get(R_ID))
            if rel and rel[0].endswith("/ctrlProp"):
                props = ET.fromstring(package.read(rel[1]))
                for name in ("fmlaLink", "fmlaRange"):
                    if props.get(name):
                        lines.add("%s entry %s %s" % (key, name, props.get(name)))
            if drawn is not None:
                lines.add("%s drawing %s" % (key, drawn.get(entry.get("shapeId"), "none")))
            shape = shapes.get(entry.get("shapeId"))
            data = shape.find(X + "ClientData") if shape is not None else None
            if data is None:
                lines.add("%s vml none" % key)
                continue
            style = dict(entry.split(":", 1) for entry in (shape.get("style") or "").split(";") if ":" in entry)
            if "margin-top" in style:
                lines.add("%s vml top %s" % (key, style["margin-top"]))
            vml_anchor = data.find(X + "Anchor")
            if vml_anchor is not None:
                parts = [p.strip() for p in vml_anchor.text.split(",")]
                lines.add("%s vml anchor %s,%s %s,%s" % (key, parts[0], parts[2], parts[4], parts[6]))
            for name in ("FmlaLink", "FmlaRange"):
                element = data.find(X + name)
                if element is not None:
                    lines.add("%s vml %s %s" % (key, name, element.text))
    for rtype, target in rels.values():
        if rtype.endswith("/vmlDrawing"):
            for group in ET.fromstring(package.read(target)).iter(V + "group"):
                style = dict(e.split(":", 1) for e in (group.get("style") or "").split(";") if ":" in e)
                lines.add("%s group top %s" % (group.get("id"), style.get("margin-top")))
    for line in sorted(lines):
        print(line)


if __name__ == "__main__":
    main(sys.argv[1])
