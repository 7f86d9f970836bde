#!/usr/bin/env python3
"""Fails when a program that must stay free of a platform library links it.

Reads the link lines CMake generated in a build folder
(<build>/<dir>/CMakeFiles/<target>.dir/link.txt, Makefile generators) and
checks each program of the table below against the libraries it must not
name: the neuron model's tests and benchmark link no physics, window, sound,
network or GL library, nor do the language's and the geometry's tests.
A program of the table that the build has not configured (the sanitizer
build has no benchmarks) is skipped with a line; the neuron tests must be
there.

    check-links.py BUILD_DIR
"""
import glob
import os
import re
import sys

# The platform libraries, by the names they have on a link line.
FORBIDDEN = {
    "Box2D": r"box2d",
    "GLFW": r"glfw",
    "OpenAL": r"openal",
    "curl": r"curl",
    "GL": r"(?:GL|OpenGL|GLX|EGL|epoxy)",
}
# program -> (must be configured, libraries it must not link)
PROGRAMS = {
    "test_neuro": (True, FORBIDDEN),
    "bench_brain": (False, FORBIDDEN),
    "test_script": (False, FORBIDDEN),
    "test_geom": (False, FORBIDDEN),
}


def link_line(build, target):
    found = glob.glob(os.path.join(build, "**", "CMakeFiles", f"{target}.dir", "link.txt"), recursive=True)
    if not found:
        return None
    with open(found[0], encoding="utf-8") as f:
        return f.read()


def named(line, pattern):
    """The words of the link line that name the library: -l<name>, lib<name>.so/.a, or a path to one."""
    word = re.compile(r"(?:^|[\s/])(?:-l|lib)" + pattern + r"(?:[\d.]*(?:\.so|\.a)[\d.]*)?(?=\s|$)")
    return [m.group(0).strip() for m in word.finditer(line)]


def main(argv):
    if len(argv) != 2:
        print("usage: check-links.py BUILD_DIR", file=sys.stderr)
        return 2
    build = argv[1]
    bad = 0
    for target, (required, forbidden) in PROGRAMS.items():
        line = link_line(build, target)
        if line is None:
            if required:
                print(f"check-links: no link line of {target} in {build}")
                bad += 1
            else:
                print(f"check-links: {target} is not configured in {build}, skipped")
            continue
        for library, pattern in forbidden.items():
            for word in named(line, pattern):
                print(f"check-links: {target} links {library} ({word})")
                bad += 1
    if bad:
        return 1
    print("check-links: " + ", ".join(PROGRAMS) + " link no " + ", ".join(FORBIDDEN) + " library")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
