#!/usr/bin/env python3
"""The harness's own reading of screenshots: a screenshot cut short, or none at all, fails with a
message instead of hanging the case until its time runs out."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import TestFailure, parse_ppm  # noqa: E402


class ParsePpm(unittest.TestCase):
    def test_whole_screenshot(self):
        self.assertEqual(parse_ppm(b"P6\n# import\n2 1\n255\n" + bytes(range(6))), (2, 1, bytes(range(6))))

    def test_broken_screenshots_fail(self):
        for data in (b"", b"   ", b"P6", b"P6\n2 1", b"P6\n2 1\n255", b"P6\n# comment without end",
                     b"P5\n2 1\n255\n" + bytes(2), b"P6\nx 1\n255\n" + bytes(6), b"P6\n2 1\n255\n" + bytes(5)):
            with self.subTest(data=data), self.assertRaises(TestFailure):
                parse_ppm(data)


if __name__ == "__main__":
    unittest.main()
