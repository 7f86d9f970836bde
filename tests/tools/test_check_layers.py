#!/usr/bin/env python3
"""The layer check (tools/check-layers.py) and the link check
(tools/check-links.py) on small fixture trees.

The layer check runs on a copy of fixtures/layers, a clean tree of two
layers ("low" below "high") with a test folder and a tool, and on copies with
one fault put in: each fault must fail the check with its own line and
nothing else. The link check runs on generated build folders holding only the
link lines it reads.

    test_check_layers.py [unittest arguments, e.g. CheckLayers]
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LAYERS = os.path.join(ROOT, "tools", "check-layers.py")
LINKS = os.path.join(ROOT, "tools", "check-links.py")
FIXTURE = os.path.join(HERE, "fixtures", "layers")

# (case, file of the tree, text appended to it, the line the check must print)
FAULTS = [
    ("UpwardInclude", "low/low.h", '#include "high/high.h"\n',
     'low/low.h:6: low includes "high/high.h" from high, which low does not use'),
    ("UpwardForwardDeclaration", "low/low.h", "class c_High;\n",
     "low/low.h:6: low declares class c_High of high, which low does not use"),
    ("PrivatePackageOfALowerLayer", "high/high.h", "#include <pugixml.hpp>\n",
     "high/high.h:10: high includes <pugixml.hpp> of pugixml::pugixml, which high does not link"),
    ("TestBeyondItsLibrary", "tests/low/test_low.cpp", '#include "high/high.h"\n',
     'tests/low/test_low.cpp:3: tests/low includes "high/high.h" from high, which tests/low does not use'),
    ("TestHelperBeyondItsLibrary", "tests/low/low_util.h", "class c_High;\n",
     "tests/low/low_util.h:4: tests/low declares class c_High of high, which tests/low does not use"
     " (through tests/low/test_low.cpp)"),
    ("ToolBeyondWhatItLinks", "tools/lowtool/lowtool.cpp", '#include "high/high.h"\n',
     'tools/lowtool/lowtool.cpp:4: tool lowtool includes "high/high.h" from high, which tool lowtool does not use'),
]


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def write(path, text, mode="w"):
    with open(path, mode, encoding="utf-8") as f:
        f.write(text)


def run(*args):
    r = subprocess.run([sys.executable, *args], capture_output=True, text=True)
    return r.returncode, r.stdout


class CheckLayers(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.mkdtemp(prefix="vt_check_layers_")
        self.tree = os.path.join(self.tmp, "tree")
        shutil.copytree(FIXTURE, self.tree)

    def tearDown(self):
        shutil.rmtree(self.tmp)

    def test_clean_tree_passes(self):
        status, out = run(LAYERS, "--root", self.tree)
        self.assertEqual(status, 0, out)
        self.assertIn("(low < high)", out)

    def test_each_fault_fails_with_its_line(self):
        for case, path, text, line in FAULTS:
            with self.subTest(case):
                target = os.path.join(self.tree, path)
                clean = read(target)
                write(target, text, "a")
                try:
                    status, out = run(LAYERS, "--root", self.tree)
                finally:
                    write(target, clean)
                self.assertEqual(status, 1, out)
                self.assertEqual(out.splitlines(), [line, "check-layers: 1 reach(es) into a higher layer"])

    def test_a_layer_using_one_declared_above_it_is_refused(self):
        cmake = os.path.join(self.tree, "cmake", "VtSubsystems.cmake")
        write(cmake, read(cmake).replace("vt_subsystem(low      ", "vt_subsystem(low USES high "))
        status, out = run(LAYERS, "--root", self.tree)
        self.assertEqual(status, 2, out)
        self.assertIn("low uses high, which is declared above it", out)


class CheckLinks(unittest.TestCase):
    def setUp(self):
        self.build = tempfile.mkdtemp(prefix="vt_check_links_")

    def tearDown(self):
        shutil.rmtree(self.build)

    def link(self, target, line):
        folder = os.path.join(self.build, "tests", "CMakeFiles", f"{target}.dir")
        os.makedirs(folder)
        write(os.path.join(folder, "link.txt"), line)

    def test_a_neuron_test_link_line_of_the_lower_libraries_passes(self):
        self.link("test_neuro", "/usr/bin/c++ -O2 x.o -o ../bin/test_neuro ../libvt_neuro.a ../libvt_geom.a "
                                "../libvt_script.a ../libvt_core.a /usr/lib/x86_64-linux-gnu/libgtest.a\n")
        status, out = run(LINKS, self.build)
        self.assertEqual(status, 0, out)
        self.assertIn("bench_brain is not configured", out)

    def test_every_platform_library_on_the_neuron_link_line_is_named(self):
        self.link("test_neuro", "/usr/bin/c++ x.o -o ../bin/test_neuro ../libvt_neuro.a "
                                "/usr/lib/x86_64-linux-gnu/libbox2d.so.2.4.1 -lglfw /usr/lib/libopenal.so "
                                "-lcurl /usr/lib/x86_64-linux-gnu/libOpenGL.so ../libvt_core.a\n")
        status, out = run(LINKS, self.build)
        self.assertEqual(status, 1, out)
        for library in ("Box2D", "GLFW", "OpenAL", "curl", "GL"):
            self.assertIn(f"check-links: test_neuro links {library} (", out)

    def test_a_build_without_the_neuron_tests_fails(self):
        status, out = run(LINKS, self.build)
        self.assertEqual(status, 1, out)
        self.assertIn("no link line of test_neuro", out)


if __name__ == "__main__":
    unittest.main()
