#!/usr/bin/env python3
"""Fails on anything that reaches from a lower layer into a higher one.

The layers and what each may use are read from the vt_subsystem() lines of
cmake/VtSubsystems.cmake, the one place that declares them. A file of
subsystem A (the folder of that name) may include headers of A and of every
subsystem A uses, directly or through the ones it uses, and may name in a
forward declaration only classes those define.

The programs above the libraries are held to what their CMake targets link:
a test folder to its row of the table at the top of tests/CMakeLists.txt, a
benchmark folder to its row in bench/CMakeLists.txt, a fuzz target to its row
in fuzz/CMakeLists.txt, and a tool to the libraries its tools/<dir>/
CMakeLists.txt links it with. Headers such a program includes from tests/,
fuzz/, bench/ or tools/ count as its own. Headers of an outside package
(<GLFW/...>, <box2d/...>, ...) may be included only where the package is
linked: by the file's own library or target, or publicly by one it uses.

Prints each offending line and exits 1; exits 0 when there is none, 2 when the
tables cannot be read.

    check-layers.py [--root DIR]
"""
import argparse
import os
import re
import sys

# The outside packages whose headers are recognised, by include prefix.
PACKAGE_HEADERS = {
    "GLFW/": "glfw",
    "epoxy/": "PkgConfig::EPOXY",
    "stb/": "PkgConfig::STB",
    "box2d/": "box2d::box2d",
    "AL/": "PkgConfig::OPENAL",
    "curl/": "CURL::libcurl",
    "pugixml.hpp": "pugixml::pugixml",
    "nlohmann/": "nlohmann_json::nlohmann_json",
}
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".c")
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
FORWARD = re.compile(r"^\s*(?:class|struct)\s+(\w+)\s*;")
DEFINITION = re.compile(r"(?<!enum )\b(?:class|struct)\s+(\w+)\s*(?:final\s*)?(?::[^;{}()]*)?\{")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def strip_comments(text):
    return re.sub(r"#[^\n]*", "", text)


def read_layers(root):
    """Order, USES, and packages (public, all) of every vt_subsystem() line."""
    text = strip_comments(read(os.path.join(root, "cmake", "VtSubsystems.cmake")))
    order, uses, public, private = [], {}, {}, {}
    for m in re.finditer(r"^\s*vt_subsystem\(\s*(\w+)([^)]*)\)", text, re.M):
        name, args = m.group(1), m.group(2).split()
        lists, key = {"USES": [], "PUBLIC": [], "PRIVATE": []}, None
        for a in args:
            if a in lists:
                key = a
            elif key:
                lists[key].append(a)
        order.append(name)
        uses[name] = lists["USES"]
        public[name] = lists["PUBLIC"]
        private[name] = lists["PRIVATE"]
    return order, uses, public, private


def closure(uses, names):
    seen, todo = set(), list(names)
    while todo:
        n = todo.pop()
        if n in seen:
            continue
        seen.add(n)
        todo.extend(uses.get(n, []))
    return seen


class Scope:
    """What one group of files may reach: layers and outside packages."""

    def __init__(self, label, layers, packages):
        self.label, self.layers, self.packages = label, layers, packages


def library_scope(name, uses, public, private):
    layers = closure(uses, [name])
    packages = set(public[name]) | set(private[name])
    for u in layers:
        packages |= set(public[u])
    return Scope(name, layers, packages)


def program_scope(label, links, uses, public, order):
    """A program linking the given libraries (vt_<layer>) and packages."""
    libs = [l[3:] for l in links if l.startswith("vt_") and l[3:] in uses]
    unknown = [l for l in links if l.startswith("vt_") and l[3:] not in uses]
    if unknown:
        raise ValueError(f"{label} links unknown librar{'y' if len(unknown) == 1 else 'ies'} {' '.join(unknown)}")
    layers = closure(uses, libs)
    packages = {l for l in links if not l.startswith("vt_")}
    for u in layers:
        packages |= set(public[u])
    return Scope(label, layers, packages)


def read_table(path, variable):
    """Rows "folder lib-or-dash packages..." of a set(VARIABLE ...) table."""
    if not os.path.isfile(path):
        return None
    text = strip_comments(read(path))
    m = re.search(r"set\(\s*" + variable + r"\s+(.*?)\)", text, re.S)
    if not m:
        return None
    rows = {}
    for row in re.findall(r'"([^"]*)"', m.group(1)):
        parts = row.split()
        if parts:
            rows[parts[0]] = [p for p in parts[1:] if p != "-"]
    return rows


def read_default(path, order):
    """What a folder missing from the table links: set(links ${VT_TOP} packages...)."""
    text = strip_comments(read(path))
    m = re.search(r"set\(\s*links\s+\$\{VT_TOP\}([^)]*)\)", text)
    return [f"vt_{order[-1]}"] + (m.group(1).split() if m else [])


def read_tools(root):
    """tools/<dir>/CMakeLists.txt: each source file of a target and what the target links."""
    found = {}
    tools = os.path.join(root, "tools")
    if not os.path.isdir(tools):
        return found
    for d in sorted(os.listdir(tools)):
        cm = os.path.join(tools, d, "CMakeLists.txt")
        if not os.path.isfile(cm):
            continue
        text = strip_comments(read(cm))
        links = {}
        for m in re.finditer(r"target_link_libraries\(\s*([\w.+-]+)([^)]*)\)", text):
            links.setdefault(m.group(1), []).extend(a for a in m.group(2).split() if a not in ("PRIVATE", "PUBLIC"))
        for m in re.finditer(r"add_executable\(\s*([\w.+-]+)([^)]*)\)", text):
            for src in m.group(2).split():
                found[os.path.join(tools, d, src)] = (m.group(1), links.get(m.group(1), []))
    return found


def sources(folder):
    for d, dirs, files in os.walk(folder):
        dirs[:] = sorted(x for x in dirs if x != "fixtures")
        for f in sorted(files):
            if f.endswith(SOURCE_ENDINGS):
                yield os.path.join(d, f)


def class_layers(root, order):
    """Classes defined in a layer's headers: name -> layer, for names only one layer defines."""
    seen = {}
    for layer in order:
        folder = os.path.join(root, layer)
        if not os.path.isdir(folder):
            continue
        for path in sources(folder):
            if not path.endswith((".h", ".hpp")):
                continue
            for m in DEFINITION.finditer(read(path)):
                seen.setdefault(m.group(1), set()).add(layer)
    return {name: next(iter(layers)) for name, layers in seen.items() if len(layers) == 1}


class Checker:
    def __init__(self, root, order, classes):
        self.root, self.order, self.classes = root, order, classes
        self.problems = []

    def rel(self, path):
        return os.path.relpath(path, self.root)

    def report(self, path, n, text):
        line = f"{self.rel(path)}:{n}: {text}"
        if line not in self.problems:
            self.problems.append(line)

    def check_file(self, path, scope, visited=None, via=None):
        """Checks the file's includes and forward declarations against the scope; follows the
        quoted includes of program-local headers, which become part of the program."""
        visited = visited if visited is not None else set()
        if path in visited or not os.path.isfile(path):
            return
        visited.add(path)
        where = f" (through {self.rel(via)})" if via else ""
        for n, line in enumerate(read(path).split("\n"), 1):
            m = QUOTED.match(line)
            if m:
                target = m.group(1)
                top = target.split("/")[0] if "/" in target else None
                if top in self.order:
                    if top not in scope.layers:
                        self.report(path, n, f"{scope.label} includes \"{target}\" from {top}, "
                                             f"which {scope.label} does not use{where}")
                elif top in ("tests", "bench", "fuzz", "tools"):
                    self.check_file(os.path.join(self.root, target), scope, visited, via or path)
                elif top is None:
                    self.check_file(os.path.join(os.path.dirname(path), target), scope, visited, via or path)
                continue
            m = ANGLED.match(line)
            if m:
                header = m.group(1)
                for prefix, package in PACKAGE_HEADERS.items():
                    if header.startswith(prefix) and package not in scope.packages:
                        self.report(path, n, f"{scope.label} includes <{header}> of {package}, "
                                             f"which {scope.label} does not link{where}")
                continue
            m = FORWARD.match(line)
            if m:
                owner = self.classes.get(m.group(1))
                if owner and owner not in scope.layers:
                    self.report(path, n, f"{scope.label} declares class {m.group(1)} of {owner}, "
                                         f"which {scope.label} does not use{where}")


def main(argv=None):
    parser = argparse.ArgumentParser(description="Fails on a reach from a lower layer into a higher one.")
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)

    order, uses, public, private = read_layers(root)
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

    checker = Checker(root, order, class_layers(root, order))
    for layer in order:
        folder = os.path.join(root, layer)
        if os.path.isdir(folder):
            scope = library_scope(layer, uses, public, private)
            for path in sources(folder):
                checker.check_file(path, scope, visited=set())

    top = [f"vt_{order[-1]}"]
    try:
        for kind, variable in (("tests", "VT_TEST_LIBS"), ("bench", "VT_BENCH_LIBS")):
            base = os.path.join(root, kind)
            table = read_table(os.path.join(base, "CMakeLists.txt"), variable)
            if table is None:
                continue
            default = read_default(os.path.join(base, "CMakeLists.txt"), order)
            for folder in sorted(os.listdir(base)):
                path = os.path.join(base, folder)
                if not os.path.isdir(path) or folder == "support":
                    continue
                links = table.get(folder, default)
                scope = program_scope(f"{kind}/{folder}", links, uses, public, order)
                for src in sources(path):
                    if src.endswith((".cpp", ".c")):
                        checker.check_file(src, scope, visited=set())
        fuzz = os.path.join(root, "fuzz")
        table = read_table(os.path.join(fuzz, "CMakeLists.txt"), "VT_FUZZ_TARGETS")
        if table is not None:
            for f in sorted(os.listdir(fuzz)):
                if f.endswith(".cpp"):
                    name = f[:-4]
                    scope = program_scope(f"fuzz/{name}", table.get(name, top), uses, public, order)
                    checker.check_file(os.path.join(fuzz, f), scope, visited=set())
        for src, (target, links) in sorted(read_tools(root).items()):
            scope = program_scope(f"tool {target}", links, uses, public, order)
            checker.check_file(src, scope, visited=set())
    except ValueError as e:
        print(f"check-layers: {e}")
        return 2

    for p in checker.problems:
        print(p)
    if checker.problems:
        print(f"check-layers: {len(checker.problems)} reach(es) into a higher layer")
        return 1
    print("check-layers: every include and forward declaration runs downward (" + " < ".join(order) + ")")
    return 0


if __name__ == "__main__":
    sys.exit(main())
