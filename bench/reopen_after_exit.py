#!/usr/bin/env python3
"""How soon a book shows its first page again when it is started right after Exit, against a cold
start of it.

  reopen_after_exit.py [--runs N] BOOK

A big book's viewer takes seconds to remove its private folder once its window has gone. A reader
who starts the book again meanwhile must get a window of its own at once: the closing viewer has
given up the book's place and removes its files in the background. Each run starts the book, waits
for its first page, clicks Exit and starts the book again at once, timed from the click to the new
viewer's page-loaded line; the cold start is timed from its start to the same line. Printed: the
medians in milliseconds and their ratio, after Exit over cold (goal: near 1). "never" means the
new start showed no page (it handed over to the closing viewer and ended).
"""

import argparse
import os
import selectors
import shutil
import signal
import statistics
import subprocess
import sys
import time

from timed_screen import run_environment, start_screen

LOADED = "vellumark-timing page loaded"
# The Exit button's middle, from the window's top left corner.
EXIT_BUTTON = (268 + 25, 4 + 20)


def wait_for_page(program, started, limit=120):
    """Seconds from `started` to the page-loaded line on the program's stderr; None when the
    program ends (or the limit passes) first."""
    waiting = selectors.DefaultSelector()
    waiting.register(program.stderr, selectors.EVENT_READ)
    pending = b""
    while time.monotonic() - started < limit:
        if not waiting.select(timeout=1):
            continue
        chunk = os.read(program.stderr.fileno(), 65536)
        if not chunk:
            return None
        arrived = time.monotonic()
        pending += chunk
        lines = pending.split(b"\n")
        pending = lines.pop()
        if any(line.decode(errors="replace").startswith(LOADED) for line in lines):
            return arrived - started
    return None


def start(book, env):
    return subprocess.Popen([book], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL)


def end(program):
    if program.poll() is None:
        program.send_signal(signal.SIGTERM)
    try:
        program.wait(timeout=120)
    except subprocess.TimeoutExpired:
        program.kill()
        program.wait()


def window_of(pid, env):
    found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(pid)], env=env,
                           capture_output=True, text=True, timeout=30)
    return found.stdout.split()[0]


def cold_start(book, display):
    home, env = run_environment(display)
    try:
        program = start(book, env)
        seconds = wait_for_page(program, time.monotonic())
        end(program)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return seconds


def after_exit(book, display):
    """Seconds from the click on Exit to the page of a start made right after it."""
    home, env = run_environment(display)
    try:
        first = start(book, env)
        if wait_for_page(first, time.monotonic()) is None:
            raise RuntimeError("the first viewer showed no page")
        window = window_of(first.pid, env)
        subprocess.run(["xdotool", "mousemove", "--window", window, str(EXIT_BUTTON[0]), str(EXIT_BUTTON[1])],
                       env=env, check=True)
        clicked = time.monotonic()
        subprocess.run(["xdotool", "click", "1"], env=env, check=True)
        second = start(book, env)
        seconds = wait_for_page(second, clicked, limit=60)
        end(second)
        end(first)
    finally:
        shutil.rmtree(home, ignore_errors=True)
    return seconds


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("book")
    args = parser.parse_args()
    xvfb, display = start_screen()
    try:
        cold_start(args.book, display)  # warm-up: the page cache holds the book for both
        cold, reopened = [], []
        for _ in range(args.runs):
            cold.append(cold_start(args.book, display))
            reopened.append(after_exit(args.book, display))
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
    shown = [s for s in reopened if s is not None]
    cold_ms = statistics.median(s for s in cold if s is not None) * 1000
    print(f"cold start to first page        {cold_ms:8.0f} ms")
    if len(shown) < len(reopened):
        print(f"after Exit: {len(reopened) - len(shown)} of {len(reopened)} new starts never showed a page")
    if shown:
        reopened_ms = statistics.median(shown) * 1000
        print(f"Exit to the new start's page    {reopened_ms:8.0f} ms")
        print(f"ratio {reopened_ms / cold_ms:.2f} (after Exit over cold)")
    else:
        print("Exit to the new start's page       never")
    return 0


if __name__ == "__main__":
    sys.exit(main())
