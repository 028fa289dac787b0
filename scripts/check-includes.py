#!/usr/bin/env python3
"""Checks that every #include "area/..." under a source root goes with the layers.

Each folder may include folders at its own level or below, never above, and the folders must not include
one another in a cycle. The table below is the one place the levels are written down. The folders of ui/
share one level, and no two of them include each other in a cycle either (the main window includes the
editors' windows, so an editor's window never includes the main window's).

Usage: check-includes.py [SOURCE_ROOT]   (default: src/ beside this script's folder)
Exit status 0 when every include is allowed, 1 otherwise (each offending line is printed).
"""
import os
import re
import sys

# (folder prefix, level). The longest matching prefix names a file's area. Every window, dialog and drawn
# control lives under ui/, one level as a whole; the editors' and the Music Creator's view models are
# plain engine areas.
LEVELS = [
    ("platform", 0),
    ("base", 1),
    ("model", 2),
    ("output", 3), ("transport", 3), ("project", 3), ("input", 3), ("audio", 3), ("audio/editor", 3), ("vst", 3),
    ("editors", 3), ("musiccreator", 3), ("musiccreator/drums", 3), ("musiccreator/window", 3), ("musiccreator/parts", 3), ("libs/melvora", 3), ("libs/mvrDInput", 3),
    ("program", 4),
    ("ui", 5),
    ("app", 6), ("tools", 6),
]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# Areas whose sub-folders are nodes of their own in the cycle check.
SPLIT_FOR_CYCLES = ("ui",)


def area_of(path):
    """The area and level of a path relative to the source root, or None outside every area."""
    parts = path.replace("\\", "/").split("/")
    best = None
    for prefix, level in LEVELS:
        p = prefix.split("/")
        if parts[:len(p)] == p and (best is None or len(p) > len(best[0].split("/"))):
            best = (prefix, level)
    return best


def node_of(path, area):
    """The folder a path counts as in the cycle check: its area, or for the areas split for cycles the
    area's sub-folder the path lies in."""
    if area not in SPLIT_FOR_CYCLES:
        return area
    parts = path.replace("\\", "/").split("/")
    depth = len(area.split("/"))
    return "/".join(parts[:depth + 1]) if len(parts) > depth + 1 else area


def strongly_connected(graph):
    """Tarjan's algorithm: the components of more than one area."""
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                result.append(sorted(comp))

    for v in sorted(graph):
        if v not in index:
            visit(v)
    return result


def check(root):
    errors = []
    graph = {}
    edges = {}
    for dirpath, _dirs, files in os.walk(root):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".c")):
                continue
            full = os.path.join(dirpath, name)
            rel = os.path.relpath(full, root).replace(os.sep, "/")
            src = area_of(rel)
            if src is None:
                errors.append(f"{rel}: the file lies in no area of the layer table")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                for lineno, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue
                    dst = area_of(m.group(1))
                    if dst is None:
                        continue
                    where = f"{rel}:{lineno}: {src[0]} (level {src[1]}) includes \"{m.group(1)}\""
                    if dst[1] > src[1]:
                        errors.append(f"{where} of {dst[0]} (level {dst[1]}): against the layers")
                    a, b = node_of(rel, src[0]), node_of(m.group(1), dst[0])
                    if a != b:
                        graph.setdefault(a, set()).add(b)
                        edges.setdefault((a, b), where)
    for comp in strongly_connected(graph):
        members = set(comp)
        lines = [edges[(a, b)] for a in comp for b in sorted(graph.get(a, ())) if b in members]
        errors.append("folders include one another in a cycle: " + ", ".join(comp) + "\n    " +
                      "\n    ".join(lines))
    return errors


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    errors = check(root)
    for e in errors:
        print(e)
    if errors:
        print(f"check-includes: {len(errors)} include(s) against the layers")
        return 1
    print("check-includes: every include goes with the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
