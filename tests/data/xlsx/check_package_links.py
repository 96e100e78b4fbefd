#!/usr/bin/env python3
"""Checks what a package's parts say of each other, as a reader of the package would follow it:

- every part (but [Content_Types].xml) has a content type, by an Override or a Default;
- every relationship that is not external names a part the package holds, with the part name
  compared without regard to ASCII case, as packages name parts;
- every shape a sheet's oleObjects or controls element names by shapeId is a shape of the sheet's
  VML drawing (its o:spid, or its id when it has none, is "_x0000_s" and that number);
- every picture a VML shape names by o:relid is a relationship of that VML drawing;
- in a sheet's drawing part, every shape that stands for a VML shape (a14:compatExt, as Excel 2010
  and later write one for each control and object) has the number of that shape as its id, and
  that number is a shape of the sheet's VML drawing; the shape ids of the part are unique; and when
  the part holds such shapes, every shape an entry names has one (Excel ties them by the id);
- python3-openpyxl loads the package.

Prints each problem and exits with 1 when there is one.

Usage: check_package_links.py PACKAGE [PACKAGE ...]
"""
import posixpath
import re
import sys
import warnings
import zipfile
import xml.etree.ElementTree as ET

import openpyxl

warnings.simplefilter("ignore")

CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
REL = "{http://schemas.openxmlformats.org/package/2006/relationships}"
MAIN = "{http://schemas.openxmlformats.org/spreadsheetml/2006/main}"
OFFICE_REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
VML_DRAWING = OFFICE_REL + "/vmlDrawing"
DRAWING = OFFICE_REL + "/drawing"
XDR = "{http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing}"
A14 = "{http://schemas.microsoft.com/office/drawing/2010/main}"


def rels_name(part):
    folder, name = posixpath.split(part)
    return posixpath.join(folder, "_rels", name + ".rels")


def relationships(package, names, part):
    rels = names.get(rels_name(part).lower())
    if rels is None:
        return []
    root = ET.fromstring(package.read(rels))
    found = []
    for r in root.iter(REL + "Relationship"):
        external = r.get("TargetMode") == "External"
        target = r.get("Target")
        if not external:
            target = target.lstrip("/") if target.startswith("/") else posixpath.normpath(
                posixpath.join(posixpath.dirname(part), target))
        found.append((r.get("Id"), r.get("Type"), target, external))
    return found


def vml_numbers(text):
    numbers = set()
    for shape in re.finditer(r"<v:shape\b[^>]*>", text):
        tag = shape.group(0)
        spid = re.search(r'o:spid\s*=\s*"_x0000_s(\d+)"', tag) or re.search(r'\sid\s*=\s*"_x0000_s(\d+)"', tag)
        if spid:
            numbers.add(int(spid.group(1)))
    return numbers


def check(path):
    problems = []
    package = zipfile.ZipFile(path)
    names = {n.lower(): n for n in package.namelist() if not n.endswith("/")}
    types = ET.fromstring(package.read("[Content_Types].xml"))
    defaults = {d.get("Extension").lower() for d in types.iter(CT + "Default")}
    overrides = {o.get("PartName").lstrip("/").lower() for o in types.iter(CT + "Override")}
    for key, name in names.items():
        if name == "[Content_Types].xml":
            continue
        if key not in overrides and key.rsplit(".", 1)[-1] not in defaults:
            problems.append("no content type: " + name)
    for name in names.values():
        if name.endswith(".rels") or name == "[Content_Types].xml":
            continue
        for rid, rtype, target, external in relationships(package, names, name):
            if not external and target.lower() not in names:
                problems.append("%s %s names a missing part %s" % (name, rid, target))
    for name in names.values():
        if not name.startswith("xl/worksheets/") or not name.endswith(".xml"):
            continue
        sheet = ET.fromstring(package.read(name))
        shape_ids = [int(e.get("shapeId")) for tag in ("oleObject", "control")
                     for e in sheet.iter(MAIN + tag)]
        rels = relationships(package, names, name)
        vml = [t for _, ty, t, ext in rels if ty == VML_DRAWING and not ext and t.lower() in names]
        numbers = set()
        for part in vml:
            text = package.read(names[part.lower()]).decode("utf-8", "replace")
            numbers |= vml_numbers(text)
            vml_ids = {rid for rid, _, _, _ in relationships(package, names, names[part.lower()])}
            for relid in re.findall(r'o:relid\s*=\s*"([^"]*)"', text):
                if relid not in vml_ids:
                    problems.append("%s names relationship %s it lacks" % (part, relid))
            spids = re.findall(r'o:spid\s*=\s*"([^"]*)"', text)
            if len(spids) != len(set(spids)):
                problems.append("%s gives two shapes one number" % part)
        for shape_id in shape_ids:
            if shape_id not in numbers:
                problems.append("%s names shape %d, which its VML drawing lacks" % (name, shape_id))
        for part in [t for _, ty, t, ext in rels if ty == DRAWING and not ext and t.lower() in names]:
            ids, compat = [], set()
            for props in ET.fromstring(package.read(names[part.lower()])).iter(XDR + "cNvPr"):
                ids.append(props.get("id"))
                for ext in props.iter(A14 + "compatExt"):
                    spid = re.fullmatch(r"_x0000_s(\d+)", ext.get("spid") or "")
                    if not spid or spid.group(1) != props.get("id"):
                        problems.append("%s shape %s stands for VML shape %s" % (part, props.get("id"), ext.get("spid")))
                    elif int(spid.group(1)) not in numbers:
                        problems.append("%s shape %s stands for a VML shape the drawing lacks" % (part, props.get("id")))
                    compat.add(props.get("id"))
            if len(ids) != len(set(ids)):
                problems.append("%s gives two shapes one id" % part)
            for shape_id in shape_ids:
                if compat and str(shape_id) not in compat:
                    problems.append("%s names shape %d, which %s lacks" % (name, shape_id, part))
    try:
        openpyxl.load_workbook(path)
    except Exception as error:  # any failure to load is the finding
        problems.append("openpyxl: %r" % error)
    return problems


def main():
    failed = False
    for path in sys.argv[1:]:
        for problem in check(path):
            print(problem)
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
