#!/usr/bin/env python3
"""The stages tools/test.sh records for the work it runs beside the normal
tests (tools/beside-stages.sh): each end the sanitizer build and its tests
wrote is recorded as it is, and a stage that should have ended but left no
end, or a garbled one, is recorded as failed, so a run whose sanitizer share
was cut short cannot pass.

    test_beside_stages.py [unittest arguments]
"""
import os
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
STAGES = os.path.join(ROOT, "tools", "beside-stages.sh")

BUILD = "build (sanitizer, beside)"
TESTS = "tests (sanitizer, beside)"
BUILD_OK = BUILD + "|310|0\n"
TESTS_OK = TESTS + "|420|0\n"

# (case, the times file's text or None for no file, the stages recorded)
CASES = [
    ("BothEnded", BUILD_OK + TESTS_OK, [BUILD + "|310|0", TESTS + "|420|0"]),
    ("TestsFailed", BUILD_OK + TESTS + "|420|8\n", [BUILD + "|310|0", TESTS + "|420|8"]),
    ("BuildFailed", BUILD + "|95|2\n", [BUILD + "|95|2"]),
    ("TestsNeverEnded", BUILD_OK, [BUILD + "|310|0", TESTS + "|0|1"]),
    ("NothingEnded", "", [BUILD + "|0|1"]),
    ("NoTimesFile", None, [BUILD + "|0|1"]),
    ("TestsEndCutShort", BUILD_OK + TESTS + "|42", [BUILD + "|310|0", TESTS + "|0|1"]),
    ("TestsStatusGarbled", BUILD_OK + TESTS + "|420|x\n", [BUILD + "|310|0", TESTS + "|0|1"]),
]


class BesideStages(unittest.TestCase):
    def test_each_times_file_gives_its_stages(self):
        for case, text, recorded in CASES:
            with self.subTest(case), tempfile.TemporaryDirectory(prefix="vt_beside_") as tmp:
                times = os.path.join(tmp, "beside.times")
                if text is not None:
                    with open(times, "w", encoding="utf-8") as f:
                        f.write(text)
                r = subprocess.run(["bash", STAGES, times], capture_output=True, text=True)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.assertEqual(r.stdout.splitlines(), recorded, r.stderr)


if __name__ == "__main__":
    unittest.main()
