#!/usr/bin/env python3
"""Fails when a file of src/ includes a folder its layer may not use.

The layers and what each depends on come from the build (src/CMakeLists.txt passes them
as FOLDER=DEP,DEP arguments), so the rule is written once. A folder may include itself
and every folder it reaches through its dependencies; anything else, and so every
include cycle between folders, is reported. Engine folders (those not under gui/, ui or
resources) must not include Qt either.
"""
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^">]+)[">]')
QT_FOLDERS = {"ui", "resources"}


def reach(table):
    closure = {}

    def visit(folder, seen):
        if folder in closure:
            return closure[folder]
        if folder in seen:
            return set()
        seen = seen | {folder}
        out = {folder}
        for dep in table.get(folder, ()):
            out |= visit(dep, seen)
        closure[folder] = out
        return out

    for folder in table:
        visit(folder, set())
    return closure


def layer_of(path, folders):
    # The longest layer folder that holds the file: "monitor/gui" before "monitor".
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def main():
    src = pathlib.Path(sys.argv[1])
    table = {}
    for arg in sys.argv[2:]:
        folder, _, deps = arg.partition("=")
        table[folder] = [d for d in deps.split(",") if d]
    allowed = reach(table)
    problems = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp") or not file.is_file():
            continue
        rel = file.relative_to(src).as_posix()
        own = layer_of(rel, table)
        if own is None:
            continue  # a program's main() or a file outside every layer
        if "/gui/" in "/" + rel and "gui" not in own.split("/"):
            continue  # a Qt folder that this build (without the GUI) has no layer for
        engine = "/gui" not in own and own.split("/")[0] not in QT_FOLDERS
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = m.group(1)
            if engine and re.match(r"Q[A-Za-z]*(/|$)", target):
                problems.append(f"{rel}:{number}: the engine layer '{own}' includes Qt ({target})")
                continue
            if target.startswith("support/"):
                problems.append(f"{rel}:{number}: the product includes a test double ({target})")
                continue
            if "/" not in target or not (src / target).exists():
                continue  # a system header
            layer = layer_of(target, table)
            if layer is not None and layer not in allowed[own]:
                problems.append(f"{rel}:{number}: '{own}' may not include '{target}' "
                                f"(layer '{layer}' is not below it)")
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the layer order")
        return 1
    print(f"layers in order: {len(table)} folders, no include against the order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
