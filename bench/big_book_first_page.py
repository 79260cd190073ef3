#!/usr/bin/env python3
"""How long a big book takes to show its first page against a small book showing the same page.

  big_book_first_page.py [--runs N] SMALL_BOOK BIG_BOOK [LABEL=SMALL:BIG ...]

Both books open on the same first page. They are started in turn, RUNS times each after one
warm-up of both, each run timed from outside the process, from just before it is started to the
moment its page-loaded line arrives on its stderr. Printed: the medians in milliseconds and their
ratio, big over small. The first page waits for no more of a book than it needs, so the ratio
stays near 1 however big the book (goal: at most 1.2). More pairs (an earlier viewer's books, say)
may follow as LABEL=SMALL:BIG; their runs are interleaved with the first pair's.
"""

import argparse
import statistics
import sys

from first_page_timing import timed_run
from timed_screen import start_screen


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("small")
    parser.add_argument("big")
    parser.add_argument("more", nargs="*", metavar="LABEL=SMALL:BIG")
    args = parser.parse_args()

    pairs = [("this viewer", args.small, args.big)]
    for described in args.more:
        label, _, books = described.partition("=")
        small, _, big = books.partition(":")
        pairs.append((label, small, big))

    xvfb, display = start_screen()
    try:
        runs = {(label, size): [] for label, _, _ in pairs for size in ("small", "big")}
        # One of each first: the page cache, and the engine's caches, are warm for all.
        for _, small, big in pairs:
            timed_run([small], display)
            timed_run([big], display)
        for _ in range(args.runs):
            for label, small, big in pairs:
                runs[(label, "small")].append(timed_run([small], display))
                runs[(label, "big")].append(timed_run([big], display))
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
    print(f"{'viewer':<16} {'small ms':>9} {'big ms':>8} {'ratio':>6}")
    ratio = None
    for label, _, _ in pairs:
        small_ms = statistics.median(runs[(label, "small")])
        big_ms = statistics.median(runs[(label, "big")])
        ratio = ratio if ratio is not None else big_ms / small_ms
        print(f"{label:<16} {small_ms:9.0f} {big_ms:8.0f} {big_ms / small_ms:6.2f}")
    print(f"ratio {ratio:.2f} (goal: at most 1.20)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
