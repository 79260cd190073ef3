#!/usr/bin/env python3
"""What books of deep and long names cost the viewer: its peak memory, and how long it takes to
close.

  deep_names.py VIEWER

Two books are made from raw ZIPs appended to VIEWER: 60,000 entries at folder depth 120 (names of up to 255 bytes), and
150,000 entries whose names are 250 bytes long. Each is started under a private Xvfb (or
$DISPLAY), left until its whole book is written, then closed with Exit. Printed for each: the
viewer's peak resident memory (from /usr/bin/time), the time from Exit to its window's going and
to the process's end (its private folder removed). Goals: peak under 400 MB, closed within 5 s.
"""

import os
import selectors
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import zlib

from timed_screen import run_environment, start_screen

LOADED = "vellumark-timing page loaded"
EXIT_BUTTON = (268 + 25, 4 + 20)
PAGE = b"<html><body style='background:#c00'><p>deep names</p></body></html>\n"


def write_book(viewer, path, names):
    """VIEWER with a ZIP of index.html and one small stored file under each of `names`."""
    central, offset, count = [], 0, 0
    with open(path, "wb") as out:
        with open(viewer, "rb") as f:
            shutil.copyfileobj(f, out)
        for name, data in [("index.html", PAGE)] + [(n, b"x" * 512) for n in names]:
            encoded = name.encode()
            packed = zlib.compressobj(6, zlib.DEFLATED, -15)
            body = packed.compress(data) + packed.flush()
            fields = struct.pack("<HHHHHIIIH", 20, 2, 8, 0, 0, zlib.crc32(data), len(body), len(data), len(encoded))
            local = b"PK\x03\x04" + fields + struct.pack("<H", 0) + encoded
            out.write(local + body)
            central.append(b"PK\x01\x02" + struct.pack("<H", 20) + fields + struct.pack("<HHHHII", 0, 0, 0, 0, 0, offset)
                           + encoded)
            offset += len(local) + len(body)
            count += 1
        directory = b"".join(central)
        out.write(directory)
        out.write(b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, count, count, len(directory), offset, 0))
    os.chmod(path, 0o755)


def deep_names():
    folder = "/".join(["d"] * 120)
    return [f"{folder}/f{n}.txt" for n in range(60000)]


def long_names():
    return [f"{n:08d}-" + "n" * 241 for n in range(150000)]


def wait_for_page(program, limit=300):
    waiting = selectors.DefaultSelector()
    waiting.register(program.stderr, selectors.EVENT_READ)
    started, pending = time.monotonic(), b""
    while time.monotonic() - started < limit:
        if not waiting.select(timeout=1):
            continue
        chunk = os.read(program.stderr.fileno(), 65536)
        if not chunk:
            return False
        pending += chunk
        lines = pending.split(b"\n")
        pending = lines.pop()
        if any(line.decode(errors="replace").startswith(LOADED) for line in lines):
            return True
    return False


def count_files(folder):
    return sum(len(files) for _, _, files in os.walk(folder))


def measure(book, expected_files, display):
    home, env = run_environment(display)
    report = os.path.join(home, "time.txt")
    try:
        program = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report, book], env=env,
                                   stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        if not wait_for_page(program):
            raise RuntimeError(f"{book}: no first page")
        folders = [os.path.join(home, n) for n in os.listdir(home) if n.startswith("vellumark-")]
        while count_files(folders[0]) < expected_files:
            time.sleep(1)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "."], env=env,
                                capture_output=True, text=True).stdout.split()[-1]
        subprocess.run(["xdotool", "mousemove", "--window", window, *map(str, EXIT_BUTTON)], env=env, check=True)
        clicked = time.monotonic()
        subprocess.run(["xdotool", "click", "1"], env=env, check=True)
        gone = None
        while program.poll() is None:
            if gone is None and subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                                               capture_output=True).returncode != 0:
                gone = time.monotonic() - clicked
            time.sleep(0.02)
        ended = time.monotonic() - clicked
        with open(report) as f:
            peak_mb = int(f.read().split()[-1]) / 1024
        return peak_mb, gone if gone is not None else ended, ended
    finally:
        shutil.rmtree(home, ignore_errors=True)


def main():
    viewer = sys.argv[1]
    work = tempfile.mkdtemp(prefix="vellumark-deep-names-")
    xvfb, display = start_screen()
    try:
        print(f"{'book':<28} {'peak MB':>8} {'window gone s':>14} {'ended s':>8}")
        for label, names in (("60,000 names at depth 120", deep_names()), ("150,000 names of 250 bytes", long_names())):
            book = os.path.join(work, "book")
            write_book(viewer, book, names)
            peak, gone, ended = measure(book, len(names) + 1, display)
            print(f"{label:<28} {peak:8.0f} {gone:14.2f} {ended:8.2f}", flush=True)
            os.remove(book)
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("goals: peak under 400 MB, ended within 5 s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
