#!/usr/bin/env python3
"""Starts each book RUNS times and reports, in milliseconds (median):

  toolkit      process start -> the toolkit is up
  web view     making the window with its web view (WebKit starts its web process meanwhile)
  to start-up  process start -> the viewer's start-up sequence begins
  start-up     the start-up sequence itself (extraction, configuration, first navigation)
  to page      process start -> the first page's load-finished event
  extract      the same extraction through `vellumark-book extract` alone

The viewer reports its milestones on stderr when VELLUMARK_STARTUP_TIMING is set, on the
monotonic clock this script reads too.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from timed_screen import run_environment, start_screen


def one_run(book, display):
    home, env = run_environment(display)
    launched = time.monotonic() * 1000
    viewer = subprocess.Popen([book], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, text=True)
    marks = {}
    deadline = time.monotonic() + 60
    try:
        for line in viewer.stderr:
            parts = line.split()
            if parts[:1] == ["vellumark-timing"]:
                marks[" ".join(parts[1:-1])] = float(parts[-1])
                if "page loaded" in marks:
                    break
            if time.monotonic() > deadline:
                break
    finally:
        viewer.send_signal(signal.SIGTERM)
        try:
            viewer.wait(timeout=30)
        except subprocess.TimeoutExpired:
            viewer.kill()
            viewer.wait()
        shutil.rmtree(home, ignore_errors=True)
    if "page loaded" not in marks:
        raise RuntimeError(f"{book}: no page-loaded mark")
    return {
        "toolkit": marks["toolkit ready"] - launched,
        "web view": marks["window made"] - marks["toolkit ready"],
        "to start-up": marks["start-up begins"] - launched,
        "start-up": marks["start-up done"] - marks["start-up begins"],
        "to page": marks["page loaded"] - launched,
    }


def extract_time(book_tool, book):
    target = tempfile.mkdtemp(prefix="vellumark-bench-extract-")
    try:
        started = time.monotonic()
        subprocess.run([book_tool, "extract", book, "-C", target], check=True, capture_output=True)
        return (time.monotonic() - started) * 1000
    finally:
        shutil.rmtree(target, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--book-tool", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("books", nargs="+")
    args = parser.parse_args()
    xvfb, display = start_screen()
    try:
        print(f"{'book':<22} {'MB':>6} {'toolkit':>8} {'web view':>9} {'to start-up':>12} {'start-up':>9} {'to page':>8} {'extract':>8}")
        for book in args.books:
            one_run(book, display)  # warms the page cache and WebKit's own caches
            runs = [one_run(book, display) for _ in range(args.runs)]
            extracts = [extract_time(args.book_tool, book) for _ in range(args.runs)]
            median = {key: statistics.median(r[key] for r in runs) for key in runs[0]}
            size = os.path.getsize(book) / 1e6
            print(f"{os.path.basename(book):<22} {size:6.1f} {median['toolkit']:8.0f} {median['web view']:9.0f} "
                  f"{median['to start-up']:12.0f} "
                  f"{median['start-up']:9.0f} {median['to page']:8.0f} {statistics.median(extracts):8.0f}")
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
