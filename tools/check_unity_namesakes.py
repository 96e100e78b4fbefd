#!/usr/bin/env python3
"""Unity batches without namesakes. The build compiles the .cpp files of one folder a batch at a time, as one
translation unit (cmake/BuildSpeed.cmake), and the fuzz targets a dozen to a unit (fuzz/CMakeLists.txt). Two files of
one batch that define one file-level name then share it: two overloads compile, and a call in one file may pick the
neighbour's. This check fails when two files of one batch define one file-level name:
  - a function, variable, type, alias or enumerator in an unnamed namespace;
  - a static function or variable, or a const variable, at namespace scope;
  - a using-declaration or alias at namespace scope (the same using-declaration in two files names one thing, and
    is not counted);
  - a macro the file defines and leaves defined.
Operators are left out: their overloads are found by their types, which is what an operator is for.

The batches are those the build forms, reproduced here from its rule: per target, the target's .cpp files below
Source/, tests/ or app/ in name order, grouped by folder, VEXILO_ENGINE_UNITY_BATCH files of the engine or the
viewer, or VEXILO_TEST_UNITY_BATCH of a test folder, to a batch, the files named in VEXILO_UNITY_ALONE left out; the
fuzz targets VEXILO_FUZZ_REPLAY_BATCH to a batch in name order. The sizes are read from the CMake files. A clean tree
holds no batches to read, so the rule is reproduced; given a build tree (--build), the check also compares the
batches it formed with those CMake wrote there, and fails where they differ, so that the two rules cannot drift
apart. CTest runs it as the test "unity_namesakes".

Usage (from anywhere):  tools/check_unity_namesakes.py [project-root] [--build BUILD-DIR]
                        tools/check_unity_namesakes.py --batch FILE...   (the files as one batch)
"""
import collections
import glob
import os
import re
import sys

TOKEN = re.compile(
    r"(?P<skip>//[^\n]*|/\*.*?\*/)"
    r"|(?P<directive>^[ \t]*#(?:[^\n\\]|\\.)*)"
    r'|(?P<string>(?:u8|u|U|L)?R"(?P<delim>[^(\s]*)\(.*?\)(?P=delim)"'
    r'|(?:u8|u|U|L)?"(?:\\.|[^"\\\n])*"|(?:u8|u|U|L)?\'(?:\\.|[^\'\\\n])*\')'
    r"|(?P<number>\.?\d(?:[\w.]|'(?=\w)|(?<=[eEpP])[+-])*)"
    r"|(?P<name>[A-Za-z_]\w*)"
    r"|(?P<punct>::|->|\.\.\.|\S)",
    re.S | re.M)
DEFINE = re.compile(r"^[ \t]*#[ \t]*define[ \t]+([A-Za-z_]\w*)")
UNDEF = re.compile(r"^[ \t]*#[ \t]*undef[ \t]+([A-Za-z_]\w*)")
MACRO_CALL = re.compile(r"^[A-Z][A-Z0-9_]*$")
OPEN = {"(": ")", "[": "]", "{": "}"}
CLASS_KEYS = ("class", "struct", "union", "enum")
# Words before a parenthesis that do not name what is declared.
NOT_NAMES = {"decltype", "alignas", "__attribute__", "noexcept", "sizeof", "alignof", "requires", "const", "volatile",
             "static", "inline", "constexpr", "constinit", "consteval", "auto", "void", "unsigned", "signed"}


def tokens_of(text):
    """The file's tokens as (kind, text), and the macros it defines and leaves defined."""
    tokens, macros = [], {}
    for match in TOKEN.finditer(text):
        kind = match.lastgroup if match.lastgroup != "delim" else "string"
        if kind == "skip":
            continue
        if kind == "directive":
            directive = match.group(0)
            define, undef = DEFINE.match(directive), UNDEF.match(directive)
            if define:
                macros[define.group(1)] = True
            elif undef:
                macros.pop(undef.group(1), None)
            continue
        tokens.append((kind, match.group(0)))
    return tokens, set(macros)


def matching(tokens, start):
    """The index just past the bracket that closes the one at start."""
    depth = 0
    for i in range(start, len(tokens)):
        text = tokens[i][1]
        if text in OPEN:
            depth += 1
        elif text in OPEN.values():
            depth -= 1
            if depth == 0:
                return i + 1
    return len(tokens)


def top_level(declaration):
    """The declaration's tokens outside brackets, with a marker for each bracketed group it held."""
    flat, i = [], 0
    while i < len(declaration):
        text = declaration[i][1]
        if text in OPEN:
            end = matching(declaration, i)
            flat.append(("group", text))
            i = end
            continue
        flat.append(declaration[i])
        i += 1
    return flat


def without_templates_and_macros(flat):
    """The declaration without its leading template head, attributes and macro calls (TEST(...), Q_DECLARE_...)."""
    while flat:
        kind, text = flat[0]
        if text == "template" and len(flat) > 1 and flat[1][1] == "<":
            depth, i = 0, 1
            while i < len(flat):
                depth += {"<": 1, ">": -1}.get(flat[i][1], 0)
                if flat[i][1] == ">>":
                    depth -= 2
                i += 1
                if depth <= 0:
                    break
            flat = flat[i:]
        elif kind == "group" and text == "[":  # [[attribute]]
            flat = flat[1:]
        elif kind == "name" and text in ("__attribute__", "alignas") and len(flat) > 1 and flat[1] == ("group", "("):
            flat = flat[2:]
        elif kind == "name" and MACRO_CALL.match(text) and len(flat) > 1 and flat[1] == ("group", "("):
            flat = flat[2:]
        else:
            return flat
    return flat


def declared_names(declaration, in_unnamed, body):
    """The file-level names one declaration at namespace scope defines, as comparable keys."""
    flat = without_templates_and_macros(top_level(declaration))
    words = [text for kind, text in flat if kind == "name"]
    if not flat or "extern" in words or "friend" in words or words[:1] == ["static_assert"]:
        return []
    if words[:1] == ["using"]:
        return using_names(declaration)
    texts = [text for _, text in declaration]
    if words[:1] == ["typedef"] and len(words) > 1:
        return [words[-1] + "=" + " ".join(texts[1:-1])]
    if words[:1] == ["namespace"] and "=" in texts:  # namespace alias
        return [texts[1] + "=" + "".join(texts[3:])]
    if flat[0][1] in CLASS_KEYS:
        return class_names(flat, in_unnamed, body)
    return object_names(flat, in_unnamed)


def using_names(declaration):
    """An alias or a using-declaration, as name=what it names: two files that say the same name one thing."""
    texts = [text for _, text in declaration]
    if texts[1:2] == ["namespace"] or len(texts) < 2:
        return []  # a using-directive names nothing of its own
    if "=" in texts:
        return [texts[1] + "=" + " ".join(texts[texts.index("=") + 1:])]
    return [texts[-1] + "=" + "".join(texts[1:])]


def class_names(flat, in_unnamed, body):
    """A class or enum defined at file level: its name, and an unscoped enum's enumerators."""
    if not in_unnamed:
        return []
    scoped = len(flat) > 1 and flat[1][1] in ("class", "struct")
    rest = flat[2:] if flat[0][1] == "enum" and scoped else flat[1:]
    names = []
    if rest and rest[0][0] == "name" and rest[0][1] != "final":
        if body is not None or any(text == "{" for _, text in rest):
            names.append(rest[0][1])
    if flat[0][1] == "enum" and not scoped and body is not None:
        names.extend(enumerators(body))
    return names


def enumerators(body):
    names, expect = [], True
    for kind, text in top_level(body[1:-1]):
        if expect and kind == "name":
            names.append(text)
        expect = text == ","
    return names


def object_names(flat, in_unnamed):
    """A function or variable: counted in an unnamed namespace, or when static or const."""
    name, index = None, None
    for i, (kind, text) in enumerate(flat):
        if text in ("=", ";", ":") or kind == "group":
            break
        if kind == "name" and text not in NOT_NAMES:
            name, index = text, i
    if name is None or name == "operator" or any(text == "operator" for _, text in flat[:index + 1]):
        return []
    if index > 0 and flat[index - 1][1] == "::":
        return []  # a member or a name of another namespace, defined here
    specifiers = {text for _, text in flat[:index]}
    is_function = index + 1 < len(flat) and flat[index + 1] == ("group", "(") and "=" not in [t for _, t in flat]
    internal = "static" in specifiers or (not is_function and specifiers & {"const", "constexpr"}
                                          and "inline" not in specifiers)
    if not (in_unnamed or internal):
        return []
    names = [name]
    # Further declarators of one declaration: "constexpr int kA = 1, kB = 2;".
    texts = [text for _, text in flat]
    for i, text in enumerate(texts[:-1]):
        if text == "," and flat[i + 1][0] == "name" and (i + 2 >= len(texts) or texts[i + 2] in ("=", ",", ";")):
            names.append(texts[i + 1])
    return names


def file_level_names(path):
    """The names a .cpp file defines at file level, and the macros it leaves defined."""
    with open(path, encoding="utf-8", errors="replace") as text:
        tokens, macros = tokens_of(text.read())
    names, scopes, declaration, i = set(), [], [], 0
    while i < len(tokens):
        kind, text = tokens[i]
        in_unnamed = None in scopes
        # All unnamed namespaces of one enclosing namespace are one namespace in a batch: the names are compared in
        # the named namespace that holds them.
        place = "".join(scope + "::" for scope in scopes if scope)
        if text == "{":
            words = [t for _, t in declaration]
            if words[:1] == ["inline"]:
                words = words[1:]
            if words[:1] == ["namespace"] or (words[:1] == ["extern"] and len(words) == 2):
                scopes.append(None if words == ["namespace"] else "".join(words[1:]).replace('"', ""))
                declaration = []
                i += 1
                continue
            end = matching(tokens, i)
            names.update(place + name for name in declared_names(declaration, in_unnamed, tokens[i:end]))
            flat = [t for _, t in without_templates_and_macros(top_level(declaration))]
            ends_definition = not flat or ("(" in flat and "=" not in flat and flat[0] not in CLASS_KEYS)
            declaration = [] if ends_definition else declaration + [("group", "{")]
            i = end
            continue
        if text == "}":
            if scopes:
                scopes.pop()
            declaration = []
        elif text == ";":
            names.update(place + name for name in declared_names(declaration, in_unnamed, None))
            declaration = []
        else:
            declaration.append(tokens[i])
        i += 1
    return names | {"#define " + macro for macro in macros}


def cmake_setting(root, relative, variable):
    """The values a CMake file sets a variable to: set(VARIABLE values... [CACHE type "doc"])."""
    with open(os.path.join(root, relative), encoding="utf-8") as text:
        match = re.search(r"^set\(" + variable + r"\b([^)\n]*)\)", text.read(), re.M)
    if not match:
        raise SystemExit(f"{relative} no longer sets {variable}: this check reads its batches' rule from there")
    return match.group(1).split(" CACHE ")[0].split()


def listed(root, pattern):
    """The files of one glob below the root, in CMake's order (sorted), relative to the root."""
    return sorted(os.path.relpath(p, root).replace(os.sep, "/") for p in glob.glob(os.path.join(root, pattern),
                                                                                  recursive=True))


def build_targets(root):
    """The targets whose files the build batches, each with its sources in the order CMake lists them. The lists
    follow the CMake files: the engine (CMakeLists.txt), the viewer (app/CMakeLists.txt), one test program per folder
    of tests/ (tests/app/CMakeLists.txt makes three of its folder)."""
    targets = {"vexilo_objects": listed(root, "Source/**/*.cpp"), "tabrovik_core": listed(root, "app/core/*.cpp"),
               "tabrovik_gui": [f for f in sorted(listed(root, "app/gui/*.cpp") + listed(root, "app/gui/*.h"))
                                if f != "app/gui/main.cpp"]}
    for folder in sorted({os.path.dirname(f) for f in listed(root, "tests/**/*.cpp")}):
        if folder == "tests/app":
            targets["test_app_core"] = listed(root, "tests/app/core_*.cpp")
            targets["test_app_gui"] = listed(root, "tests/app/gui_*.cpp") + ["tests/app/QtTestMain.cpp"]
            targets["test_app_screenshot"] = ["tests/app/ScreenshotTest.cpp", "tests/app/QtTestMain.cpp"]
        else:
            targets["test_" + folder[len("tests/"):].replace("/", "_")] = listed(root, folder + "/*.cpp")
    return targets


def unity_batches(root):
    """Batch name -> its files, as cmake/BuildSpeed.cmake's vexilo_unity_batches forms them, per target."""
    engine_size = int(cmake_setting(root, "cmake/BuildSpeed.cmake", "VEXILO_ENGINE_UNITY_BATCH")[0])
    test_size = int(cmake_setting(root, "cmake/BuildSpeed.cmake", "VEXILO_TEST_UNITY_BATCH")[0])
    alone = cmake_setting(root, "cmake/BuildSpeed.cmake", "VEXILO_UNITY_ALONE")
    batches = collections.OrderedDict()
    for target, sources in build_targets(root).items():
        counts = collections.Counter()
        for relative in sources:
            if not re.match(r"^(Source|tests|app)/", relative) or not relative.endswith(".cpp"):
                continue
            if os.path.basename(relative) in alone:
                continue
            folder = re.sub(r"^Source/", "", os.path.dirname(relative))
            key = re.sub(r"[^A-Za-z0-9_]", "_", folder)
            size = test_size if relative.startswith("tests/") else engine_size
            name = f"{target}:{key}_{counts[key] // size}"
            counts[key] += 1
            batches.setdefault(name, []).append(relative)
    fuzz_size = int(cmake_setting(root, "fuzz/CMakeLists.txt", "VEXILO_FUZZ_REPLAY_BATCH")[0])
    fuzz = listed(root, "fuzz/fuzz_*.cpp")
    for start in range(0, len(fuzz), fuzz_size):
        batches[f"fuzz_replay:ReplayBatch{start // fuzz_size}"] = fuzz[start:start + fuzz_size]
    return batches


def generated_batches(root, build):
    """Batch name -> its files, as CMake wrote them into a configured build tree (empty if it wrote none). A batch
    file the build no longer compiles (left from an earlier configuration) is not one of them."""
    found = {}
    root = os.path.realpath(root)
    ninja = os.path.join(build, "build.ninja")
    compiled = open(ninja, encoding="utf-8", errors="replace").read() if os.path.exists(ninja) else ""
    for path in glob.glob(os.path.join(build, "**", "CMakeFiles", "*.dir", "Unity", "unity_*_cxx.cxx"), recursive=True):
        if os.path.relpath(path, build).replace(os.sep, "/") not in compiled:
            continue
        target = os.path.basename(os.path.dirname(os.path.dirname(path)))[:-len(".dir")]
        key = os.path.basename(path)[len("unity_"):-len("_cxx.cxx")]
        found[f"{target}:{key}"] = included_files(path, root)
    for path in glob.glob(os.path.join(build, "fuzz", "ReplayBatch*.cpp")):
        if os.path.relpath(path, build).replace(os.sep, "/") not in compiled:
            continue
        found["fuzz_replay:" + os.path.basename(path)[:-len(".cpp")]] = included_files(path, root)
    return found


def included_files(path, root):
    with open(path, encoding="utf-8") as text:
        includes = re.findall(r'^#include "([^"]+)"', text.read(), re.M)
    return [os.path.relpath(os.path.realpath(p), root).replace(os.sep, "/") for p in includes]


def namesakes(root, batches):
    """(batch, name, files) for every name two or more files of one batch hold where one of them defines it: aliases
    and using-declarations alone name what a header declares (two that differ are the compiler's error)."""
    cache, found = {}, []
    for batch, files in batches.items():
        owners, meanings = collections.defaultdict(list), collections.defaultdict(list)
        for relative in files:
            if relative not in cache:
                cache[relative] = file_level_names(os.path.join(root, relative))
            for entry in cache[relative]:
                name = entry.split("=")[0]
                owners[name].append(relative)
                meanings[name].append(entry)
        for name, owner in sorted(owners.items()):
            defined = sum(1 for entry in meanings[name] if "=" not in entry)
            if len(owner) > 1 and defined > 0:
                found.append((batch, name, owner))
    return found


def main(arguments):
    if arguments[:1] == ["--batch"]:  # the named files as one batch
        return report({"the batch": arguments[1:]}, os.getcwd(), [])
    build = None
    if "--build" in arguments:
        at = arguments.index("--build")
        build = arguments[at + 1]
        arguments = arguments[:at] + arguments[at + 2:]
    root = arguments[0] if arguments else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    batches = unity_batches(root)
    faults = []
    if build is not None:
        faults = differences(batches, generated_batches(root, build), build)
    return report(batches, root, faults)


def differences(batches, generated, build):
    """Where the batches formed here differ from those CMake wrote, for the targets it wrote batches of."""
    targets = {name.split(":")[0] for name in generated}
    if not targets:
        print(f"{build} holds no unity batches (VEXILO_UNITY_BUILD=OFF): the batches are formed by the rule alone")
        return []
    print(f"{build}: the batches CMake wrote for {len(targets)} targets are compared with those formed here")
    faults = []
    for name in sorted(set(generated) | {b for b in batches if b.split(":")[0] in targets}):
        if generated.get(name) != batches.get(name):
            faults.append(f"the batch {name} is not the build's: formed here {batches.get(name)}, "
                          f"written by CMake {generated.get(name)}")
    return faults


def report(batches, root, faults):
    found = namesakes(root, batches)
    print(f"{sum(len(f) for f in batches.values())} files in {len(batches)} unity batches")
    faults = faults + [f"{batch}: {name} is defined by " + " and ".join(files) for batch, name, files in found]
    if faults:
        print("\nTwo files of one batch define one file-level name (rename one of them), or the batches are not the "
              "build's:")
        for fault in faults:
            print("  " + fault)
        return 1
    print("No two files of one batch define one file-level name.")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
