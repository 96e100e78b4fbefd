#!/usr/bin/env python3
"""Every file and folder of the repository that the README names in backquotes exists: a path that starts with one of
the repository's top folders (Source/, app/, scripts/, docs/, ...) is checked, its arguments left off; paths under
build/ are what a build makes and are not checked. CTest runs it as the test "readme_paths".

Usage (from anywhere):  tools/check_readme_paths.py [project-root]
"""
import os
import re
import sys

QUOTED = re.compile(r"`([^`]+)`", re.DOTALL)
TOP_FOLDERS = ("Source/", "app/", "scripts/", "docs/", "bench/", "fuzz/", "tests/", "tools/", "data/", "cmake/", ".ci/")


def named_paths(readme_text):
    """The repository paths the README names, in the order it names them, each once."""
    paths = []
    for quoted in QUOTED.findall(readme_text):
        for word in quoted.split():
            if word.startswith(TOP_FOLDERS) and word not in paths:
                paths.append(word)
    return paths


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    with open(os.path.join(root, "README.md"), encoding="utf-8") as readme:
        paths = named_paths(readme.read())
    missing = [path for path in paths if not os.path.exists(os.path.join(root, path))]
    for path in missing:
        print(f"README.md names {path}, which does not exist")
    print(f"{len(paths)} paths named, {len(missing)} missing")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
