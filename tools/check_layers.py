#!/usr/bin/env python3
"""The engine's folder layers, checked: which folder of Source/ includes which, and whether that keeps the layer order
of the folder table in docs/architecture.md (each folder includes only folders listed above it). It fails when two
folders include each other, directly or through others, when a folder includes one listed below it, and when a
folder holding sources is missing from the table or listed in it twice. It fails too where a folder reaches, directly
or through other headers, a header that the architecture keeps from it (the formula engine sees the workbook only
through IEvaluationWorkbook, never TExcelFile; the viewer's logic never sees a sheet section), and where the viewer's
logic (app/core) includes an engine folder other than those the architecture names. CTest runs it as the test
"folder_layers".

Usage (from anywhere):  tools/check_layers.py [project-root] [--files]
  --files   list the file pairs behind every include that breaks the order
"""
import collections
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
TABLE_ROW = re.compile(r"^\| `Source/([^`]+)/` \|")
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inc")
# (folder, header it must not reach, why): the headers a folder's files may not include, directly or through others.
KEPT_FROM = (
    ("Core/formula", "Core/workbook/ExcelFile.h", "formulas see the workbook through IEvaluationWorkbook alone"),
    ("Core/functions", "Core/workbook/ExcelFile.h", "formulas see the workbook through IEvaluationWorkbook alone"),
    ("app/core", "XlsAdapter/sheets/Sheet.h", "the viewer reaches a workbook through its object, never a sheet section"),
)
# The engine folders the viewer's logic includes: the workbook object, the older reading API, the XML and zip layer
# of its data files, and the foundations.
APP_CORE_INCLUDES = ("Core/", "XlsAdapter/facade/", "XlsAdapter/legacy/", "XlsAdapter/openxml/")


def layer_of(relative_path):
    """The layer a file belongs to: its first two folders below Source/ (Core/base, XlsAdapter/records, ...)."""
    return "/".join(relative_path.split("/")[:2])


def source_files(source_root):
    """Every source file below Source/, by its path relative to it."""
    files = {}
    for folder, _, names in os.walk(source_root):
        for name in names:
            if name.endswith(SOURCE_EXTENSIONS):
                path = os.path.join(folder, name)
                files[os.path.relpath(path, source_root).replace(os.sep, "/")] = path
    return files


def includes_of(path, relative, files):
    """The headers below Source/ a file includes, by their paths relative to Source/."""
    found = []
    with open(path, encoding="utf-8", errors="replace") as text:
        for line in text:
            match = INCLUDE.match(line)
            if not match:
                continue
            target = match.group(1)
            if target not in files:  # an include relative to the file's own folder; else a system or generated one
                target = os.path.normpath(os.path.join(os.path.dirname(relative), target)).replace(os.sep, "/")
            if target in files:
                found.append(target)
    return found


def include_edges(files):
    """(including layer, included layer) -> the file pairs behind it, for includes that cross layers."""
    edges = collections.defaultdict(list)
    for relative, path in sorted(files.items()):
        for target in includes_of(path, relative, files):
            if layer_of(relative) != layer_of(target):
                edges[(layer_of(relative), layer_of(target))].append(f"{relative} -> {target}")
    return edges


def viewer_files(root):
    """The viewer's logic (app/core), by paths relative to app/ with the folder's name: app/core/X.cpp."""
    folder = os.path.join(root, "app", "core")
    if not os.path.isdir(folder):
        return {}
    return {"app/core/" + name: os.path.join(folder, name) for name in sorted(os.listdir(folder))
            if name.endswith(SOURCE_EXTENSIONS)}


def kept_headers_reached(files, viewer):
    """Faults where a folder of KEPT_FROM reaches its kept header, each with the chain of includes that reaches it."""
    everything = dict(files, **viewer)
    faults = []
    for folder, header, why in KEPT_FROM:
        for relative in sorted(everything):
            if not relative.startswith(folder + "/"):
                continue
            chain = include_chain(relative, header, files, everything)
            if chain:
                faults.append(f"{folder} reaches {header} ({why}): " + " -> ".join(chain))
    return faults


def include_chain(start, header, files, everything):
    """The includes that lead from a file to a header, or None (breadth first: the shortest chain)."""
    previous, queue = {start: None}, collections.deque([start])
    while queue:
        current = queue.popleft()
        for target in includes_of(everything[current], current, files):
            if target in previous:
                continue
            previous[target] = current
            if target == header:
                chain = [target]
                while previous[chain[-1]] is not None:
                    chain.append(previous[chain[-1]])
                return chain[::-1]
            queue.append(target)
    return None


def viewer_includes_outside(files, viewer):
    """Faults where the viewer's logic includes an engine folder other than APP_CORE_INCLUDES."""
    faults = []
    for relative, path in sorted(viewer.items()):
        for target in includes_of(path, relative, files):
            if not target.startswith(APP_CORE_INCLUDES):
                faults.append(f"app/core includes {target}, outside the engine folders it may include: {relative}")
    return faults


def documented_order(architecture_doc):
    """The engine folders of the table in docs/architecture.md, bottom layer first."""
    with open(architecture_doc, encoding="utf-8") as text:
        return [m.group(1) for m in map(TABLE_ROW.match, text) if m]


def cycles(layers, edges):
    """The groups of layers that reach each other through includes (strongly connected, more than one layer)."""
    following = collections.defaultdict(set)
    for a, b in edges:
        following[a].add(b)
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(following[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for layer in sorted(layers):
        if layer not in index:
            visit(layer)
    return groups


def main(arguments):
    show_files = "--files" in arguments
    arguments = [a for a in arguments if a != "--files"]
    root = arguments[0] if arguments else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    files = source_files(os.path.join(root, "Source"))
    edges = include_edges(files)
    order = documented_order(os.path.join(root, "docs", "architecture.md"))
    layers = sorted({layer_of(f) for f in files if "/" in f})
    place = {layer: i for i, layer in enumerate(order)}

    print(f"{len(files)} files in {len(layers)} folders; folder -> the folders it includes (includes)")
    for layer in layers:
        targets = ", ".join(f"{b} {len(edges[(a, b)])}" for (a, b) in sorted(edges) if a == layer)
        print(f"  {layer:24} -> {targets or '-'}")

    faults = []
    for group in cycles(layers, edges):
        faults.append("folders that include each other: " + " <-> ".join(group))
    for layer in layers:
        if layer not in place:
            faults.append(f"{layer} is not in the folder table of docs/architecture.md")
    for layer, count in sorted(collections.Counter(order).items()):
        if count > 1:
            faults.append(f"{layer} is listed {count} times in the folder table of docs/architecture.md")
    for (a, b), pairs in sorted(edges.items()):
        if a in place and b in place and place[b] > place[a]:
            faults.append(f"{a} includes {b}, which docs/architecture.md lists below it ({len(pairs)} includes)")
            if show_files:
                faults.extend("    " + pair for pair in pairs)
    viewer = viewer_files(root)
    faults.extend(kept_headers_reached(files, viewer))
    faults.extend(viewer_includes_outside(files, viewer))
    if faults:
        print("\nThe layers do not hold:")
        for fault in faults:
            print("  " + fault)
        return 1
    print("\nThe layers hold: no two folders include each other, each includes only folders listed above it, and no "
          "folder reaches a header kept from it.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
