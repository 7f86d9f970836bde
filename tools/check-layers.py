#!/usr/bin/env python3
"""Fails on an include that runs from a lower layer to a higher one.

The layers and what each may use are read from the vt_subsystem() lines of
cmake/VtSubsystems.cmake, the one place that declares them. A file of
subsystem A (its folder, or one of its FOLDERS) may include headers of A and
of every subsystem A uses, directly or through the ones it uses. Tests, benchmarks and tools sit above everything and are
not checked. Prints each offending include and exits 1; exits 0 when none.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def read_layers():
    text = open(os.path.join(ROOT, "cmake", "VtSubsystems.cmake"), encoding="utf-8").read()
    text = re.sub(r"#[^\n]*", "", text)
    uses, order, folders = {}, [], {}
    for m in re.finditer(r"^\s*vt_subsystem\(\s*(\w+)([^)]*)\)", text, re.M):
        name, args = m.group(1), m.group(2).split()
        lists, key = {"USES": [], "FOLDERS": []}, None
        for a in args:
            if a in ("USES", "FOLDERS", "PUBLIC", "PRIVATE"):
                key = a
            elif key in lists:
                lists[key].append(a)
        uses[name] = lists["USES"]
        order.append(name)
        for folder in lists["FOLDERS"] or [name]:
            folders[folder] = name
    return order, uses, folders


def closure(uses):
    allowed = {}
    def reach(name, seen):
        for u in uses.get(name, []):
            if u not in seen:
                seen.add(u)
                reach(u, seen)
        return seen
    for name in uses:
        allowed[name] = reach(name, {name})
    return allowed


def main():
    order, uses, folders = read_layers()
    if not order:
        print("check-layers: no vt_subsystem() lines found", file=sys.stderr)
        return 2
    for name, direct in uses.items():
        for u in direct:
            if u not in uses:
                print(f"check-layers: {name} uses unknown subsystem {u}")
                return 2
            if order.index(u) >= order.index(name):
                print(f"check-layers: {name} uses {u}, which is declared above it")
                return 2
    allowed = closure(uses)
    include = re.compile(r'^\s*#\s*include\s*"([^"/]+)/[^"]+"')
    bad = 0
    for folder_name, name in folders.items():
        folder = os.path.join(ROOT, folder_name)
        if not os.path.isdir(folder):
            continue
        for d, _, files in os.walk(folder):
            for f in sorted(files):
                if not f.endswith((".h", ".hpp", ".cpp", ".c")):
                    continue
                path = os.path.join(d, f)
                rel = os.path.relpath(path, ROOT)
                for n, line in enumerate(open(path, encoding="utf-8", errors="replace"), 1):
                    m = include.match(line)
                    if not m:
                        continue
                    target = folders.get(m.group(1))
                    if target and target not in allowed[name]:
                        print(f"{rel}:{n}: {name} includes {line.strip()[9:].strip()} from {target}, "
                              f"which {name} does not use")
                        bad += 1
    if bad:
        print(f"check-layers: {bad} upward include(s)")
        return 1
    print("check-layers: every include runs downward (" + " < ".join(order) + ")")
    return 0


if __name__ == "__main__":
    sys.exit(main())
