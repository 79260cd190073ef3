#!/usr/bin/env python3
"""How long a book takes to show its first page against a bare web view showing the same page.

  first_page_timing.py --bare PROGRAM --book-tool TOOL [--runs N] NAME=BOOK:PAGE[:WxH] ...

For each book the page PAGE (a path inside the book) is extracted once with the book tool, then
the book and the bare program (PROGRAM FILE [WxH]) on that extracted page are started in turn,
RUNS times each after one warm-up of both. Each run is timed from outside the process: from just
before it is started to the moment its page-loaded line arrives on its stderr (both programs
write one when their page's load has finished). Printed: the medians in milliseconds and their
ratio, book over bare.
"""

import argparse
import os
import selectors
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

from timed_screen import run_environment, start_screen

LOADED_LINES = ("vellumark-timing page loaded", "bare-timing page loaded")


def time_to_page(command, display):
    """Milliseconds from starting `command` to its page-loaded line; the program is then ended."""
    # The reader's own cache folder stays, where the engine keeps its caches between starts, as a
    # reader starting a book again has it.
    home, env = run_environment(display)
    started = time.monotonic()
    program = subprocess.Popen(command, env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                               stdin=subprocess.DEVNULL)
    shown = None
    try:
        # Read with a deadline: a program that hangs before its page loads must not stop the run.
        waiting = selectors.DefaultSelector()
        waiting.register(program.stderr, selectors.EVENT_READ)
        pending = b""
        while shown is None and time.monotonic() - started < 60:
            if not waiting.select(timeout=1):
                continue
            chunk = os.read(program.stderr.fileno(), 65536)
            if not chunk:
                break
            arrived = time.monotonic()
            pending += chunk
            lines = pending.split(b"\n")
            pending = lines.pop()
            if any(line.decode(errors="replace").startswith(LOADED_LINES) for line in lines):
                shown = arrived
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(timeout=30)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
        shutil.rmtree(home, ignore_errors=True)
    if shown is None:
        raise RuntimeError(f"{command[0]}: its page never finished loading")
    return (shown - started) * 1000


def timed_run(command, display, attempts=3):
    """time_to_page, tried again when the program ended or hung before its page loaded (on a
    loaded machine the engine's web process now and then fails to start)."""
    for attempt in range(attempts):
        try:
            return time_to_page(command, display)
        except RuntimeError as error:
            if attempt + 1 == attempts:
                raise
            print(f"  {error}; trying again", file=sys.stderr)
    raise AssertionError("unreachable")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bare", required=True)
    parser.add_argument("--book-tool", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("books", nargs="+", metavar="NAME=BOOK:PAGE[:WxH]")
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="vellumark-first-page-")
    xvfb, display = start_screen()
    worst = 0.0
    try:
        print(f"{'book':<26} {'book ms':>8} {'bare ms':>8} {'ratio':>6}")
        for described in args.books:
            name, _, rest = described.partition("=")
            book, page, *size = rest.split(":")
            extracted = os.path.join(work, name)
            os.mkdir(extracted)
            subprocess.run([args.book_tool, "extract", book, "-C", extracted], check=True, capture_output=True)
            bare = [args.bare, os.path.join(extracted, page), *size]
            # One of each first: the page cache, and the engine's caches, are warm for both.
            timed_run([book], display)
            timed_run(bare, display)
            book_runs, bare_runs = [], []
            for _ in range(args.runs):
                book_runs.append(timed_run([book], display))
                bare_runs.append(timed_run(bare, display))
            book_ms, bare_ms = statistics.median(book_runs), statistics.median(bare_runs)
            worst = max(worst, book_ms / bare_ms)
            print(f"{name:<26} {book_ms:8.0f} {bare_ms:8.0f} {book_ms / bare_ms:6.2f}", flush=True)
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print(f"largest ratio {worst:.2f} (goal: at most 1.30)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
