#!/usr/bin/env python3
"""How long an encrypted page stays readable on disk when it is shown, per visit.

    readable_time.py --viewer VIEWER --book-tool BOOK_TOOL [--runs N] [--limit SECONDS]

Two books, each opening on an encrypted page: a fast one (the page alone) and a slow one (the page
shows a picture from a loopback address that accepts and never answers, so its load never
finishes). Each runs under a private Xvfb; the page file in the viewer's private folder is read
every millisecond from outside, and the time from its first readable content to its stored bytes
being back is printed (median of N runs). A page still readable after --limit seconds is reported
as such. Not a test: it prints figures.
"""

import argparse
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from viewer_harness import BLUE, Screen, Viewer, colour_page  # noqa: E402


def silent_listener():
    listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    listener.bind(("127.0.0.1", 0))
    listener.listen(16)
    held = []
    threading.Thread(target=lambda: [held.append(listener.accept()) for _ in range(64)], daemon=True).start()
    return listener, held


def make_book(args, work, name, picture):
    source = os.path.join(work, name)
    os.makedirs(source)
    page = colour_page(BLUE, marker="secret words")
    if picture:
        page = page.replace("</body>", picture + "</body>")
    with open(os.path.join(source, "index.html"), "w") as f:
        f.write(page)
    book = os.path.join(work, name + "-book")
    subprocess.run([args.book_tool, "build", source, "-o", book, "--viewer", args.viewer, "--encrypt",
                    "index.html"], check=True, capture_output=True)
    extracted = os.path.join(work, name + "-extracted")
    subprocess.run([args.book_tool, "extract", book, "-C", extracted], check=True, capture_output=True)
    with open(os.path.join(extracted, "index.html"), "rb") as f:
        return book, f.read()


def one_visit(book, stored, limit):
    """Seconds the page was readable, or None when it still was after `limit` seconds."""
    screen = Screen()
    viewer = Viewer(screen, book)
    try:
        deadline = time.monotonic() + 30
        page = None
        while page is None and time.monotonic() < deadline:
            for folder in viewer.private_folders():
                candidate = os.path.join(folder, "index.html")
                if os.path.exists(candidate):
                    page = candidate
            time.sleep(0.001)
        if page is None:
            raise RuntimeError("the viewer never extracted its page")
        readable_since = None
        while time.monotonic() < deadline:
            try:
                with open(page, "rb") as f:
                    content = f.read()
            except OSError:
                content = stored
            now = time.monotonic()
            if readable_since is None:
                if b"secret words" in content:
                    readable_since = now
                    deadline = now + limit
            elif content == stored:
                return now - readable_since
            time.sleep(0.001)
        return None
    finally:
        viewer.close()
        screen.close()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--book-tool", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--limit", type=float, default=20.0)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="vellumark-readable-")
    listener, held = silent_listener()
    try:
        port = listener.getsockname()[1]
        books = {
            "fast page": make_book(args, work, "fast", None),
            "page with a never-answering picture": make_book(
                args, work, "slow", f"<img src='http://127.0.0.1:{port}/never.gif' width=1 height=1>"),
        }
        for name, (book, stored) in books.items():
            times = [one_visit(book, stored, args.limit) for _ in range(args.runs)]
            if any(t is None for t in times):
                print(f"{name}: still readable after {args.limit:.0f} s in "
                      f"{sum(t is None for t in times)} of {len(times)} runs")
            else:
                print(f"{name}: readable for {statistics.median(times) * 1000:.0f} ms "
                      f"(median of {len(times)}; {', '.join(f'{t * 1000:.0f}' for t in times)} ms)")
    finally:
        for connection, _ in held:
            connection.close()
        listener.close()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
