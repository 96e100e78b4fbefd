#!/usr/bin/env python3
"""Builds the two input lists of the results snapshot (tests/snapshot/) from the tests' own sources.

  formulas.txt      every literal formula text ("=..." or "{=...}") of the formula and function
                    tests and of the workbook object's tests, once each, sorted; formulas whose
                    result depends on the clock, chance or the machine are left out.
  format_codes.txt  every number-format code the number-format tests format with, the codes the
                    tests give cell formats, and the codes listed in EXTRA_CODES below.

The build runs this (python3 tools/collect_snapshot_lists.py OUTPUT_FOLDER) into its own tree
whenever a test source changes, so a formula or code a test adds is in the next snapshot run without a
step of its own: the run then shows its new result lines until the snapshot is rewritten. Each line is
one text with tab, newline, carriage return and backslash written as \\t, \\n, \\r and \\\\, as
the snapshot files write texts. A list is written only when its content changes.
"""

import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

FORMULA_FOLDERS = ["tests/Core/functions", "tests/Core/formula", "tests/XlsAdapter/facade"]

# Results that change from run to run or machine to machine.
VOLATILE = re.compile(r"\b(NOW|TODAY|RAND|RANDBETWEEN|RANDARRAY|INFO)\s*\(", re.IGNORECASE)

# Codes that tests do not spell out but that a change should not move unseen: the built-in formats
# most files use and codes of unusual shapes (digit groups around separators, scientific exponents of
# digit placeholders, fill characters).
EXTRA_CODES = [
    r"#\:#/#", r"#-#-#\:#/#", r"0\:0=/=#", r"#-#/#", r"?,???????", r"#.#E-#", r"####.####E-#", r"?.?E-?",
    r"#.#E+???", r"?,??????.????E-?", r"# ?/?", r"#\:?=/=#", r"@*.", r"0.00E+00", r"# ??/??", r"[h]:mm:ss",
    r"yyyy-mm-dd", r"0%", r"#,##0.00", "General", "0", "0.00", "#,##0", "0.00%", "# ??/??", "m/d/yyyy",
    "d-mmm-yy", "d-mmm", "mmm-yy", "h:mm AM/PM", "h:mm:ss AM/PM", "h:mm", "h:mm:ss", "m/d/yyyy h:mm",
    "#,##0 ;(#,##0)", "#,##0 ;[Red](#,##0)", "#,##0.00;(#,##0.00)", "#,##0.00;[Red](#,##0.00)", "mm:ss",
    "[h]:mm:ss", "mm:ss.0", "##0.0E+0", "@",
    "# ?/8", "# ?/??", "#", "#,###", "#,##0,", "#.##E+00", "0.##", "0.0,,", "0.000000000000000000", "0.00E-00",
    "0.0E+0", "0.0E+0%", "0/4", "00", "0;", "0;0", "0;0;0", "0;1;2;3;4", "0;;;", "0_)", "?/?", "?/??", "??/??",
    "???", "???.??", "AM/PM h:mm", "YYYY/mm/dd", "[$-407]dddd", "[$-409]mmmm", "[$-F400]", "[$-F800]",
    "[$\u20ac-407]#,##0.00", "[<0]0", "[>100]0;0", "[>=0]0;0", "[Blue][<0]0;0", "[Color10]0", "[Color57]0",
    "[Green]@", "[Red]0.00", "[h]", "[h]:mm", "[hhh]", "[m]", "[mm]", "[mm]:ss", "[red]0", "[s]", "[ss]",
    "dd/mm/YYYY", "dd/mm/yyyy", "general", "h mm", "h:mm am/pm", "hh:mm:ss.000", "mm/dd", "mm/dd/YYYY hh:mm",
    "mm/dd/YYYY", "mmmmm", "ss.0", "*x0",
]

STRING = r'u"((?:[^"\\\n]|\\.)*)"'


def unescape(text):
    """The value of a C++ string literal's body (the escapes the tests use)."""
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c != "\\":
            out.append(c)
            i += 1
            continue
        n = text[i + 1]
        if n in "uU":
            width = 4 if n == "u" else 8
            out.append(chr(int(text[i + 2:i + 2 + width], 16)))
            i += 2 + width
            continue
        if n == "x":
            m = re.match(r"[0-9a-fA-F]+", text[i + 2:])
            out.append(chr(int(m.group(0), 16)))
            i += 2 + len(m.group(0))
            continue
        out.append({"n": "\n", "t": "\t", "r": "\r", "0": "\0"}.get(n, n))
        i += 2
    return "".join(out)


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def sources(folders):
    for folder in folders:
        for dirpath, _, files in os.walk(os.path.join(ROOT, folder)):
            for name in sorted(files):
                if name.endswith((".cpp", ".h")):
                    with open(os.path.join(dirpath, name), encoding="utf-8") as f:
                        yield f.read()


def literals(text, pattern):
    # A literal continued by another literal ("..." "...") is one text in C++; such pieces are left out
    # rather than cut.
    for m in re.finditer(pattern, text):
        if re.match(r'\s*u?"', text[m.end():]):
            continue
        yield unescape(m.group(1))


def formulas():
    found = set()
    for text in sources(FORMULA_FOLDERS):
        for s in literals(text, STRING):
            # Texts the formula writer's tests expect ("= <Ref> + 1") are not formulas to evaluate.
            if not (s.startswith("=") or s.startswith("{=")) or len(s) < 2 or re.search(r"<[A-Z][a-z]+>", s):
                continue
            if not VOLATILE.search(s):
                found.add(s)
    return sorted(found)


def format_codes():
    found = set(EXTRA_CODES)
    calls = (r'(?:\.Format\s*=\s*|FormatCode\s*=\s*|Format(?:Number|Value\w*|DateTime|Text)\([^,;]*,\s*)' + STRING)
    for text in sources(["tests"]):
        found.update(literals(text, calls))
    # Every text of the number-format test, but for the month and day names and designators of its
    # regional settings (words of four letters or more that are not date codes) and formulas.
    with open(os.path.join(ROOT, "tests/Core/numberformat/NumberFormatTest.cpp"), encoding="utf-8") as f:
        for s in literals(f.read(), STRING):
            word = re.fullmatch(r"[^\W\d_]{4,}", s) and not re.fullmatch(r"[ymdhsYMDHSbBeE]+|General", s)
            if not word and not s.startswith("="):
                found.add(s)
    return sorted(c for c in found if c)


def write_if_changed(path, text):
    try:
        with open(path, encoding="utf-8", newline="") as f:
            if f.read() == text:
                return
    except FileNotFoundError:
        pass
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: collect_snapshot_lists.py OUTPUT_FOLDER")
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, items in (("formulas.txt", formulas()), ("format_codes.txt", format_codes())):
        write_if_changed(os.path.join(out, name), "".join(escape(item) + "\n" for item in items))


if __name__ == "__main__":
    main()
