#!/usr/bin/env python3
"""What books of deep and long names cost the viewer: its peak memory, and how long it takes to
close.

  deep_names.py [--scale S] VIEWER [VIEWER...]

Two books are made from raw ZIPs appended to each VIEWER: 60,000 entries at folder depth 125
(names of up to 256 bytes), and 150,000 entries whose names are 250 bytes long (--scale 0.1 makes
a tenth of each, for a quick look). Each is started under a private Xvfb (or $DISPLAY), left until
its whole book is written, then closed with Exit. Printed for each: the peak resident memory of the
viewer's own process (its VmHWM, read until it ends) and of the largest process of its tree (from
/usr/bin/time, the page engine's processes among them), the time from Exit to its window's going
and to the process's end (its private folder removed); and, as the file system's own floor for
that end, the time `rm -rf` takes over the same files freshly written. Several viewers (main's and
a change's, say) are measured book by book one after the other, so a shared machine's load falls
on both alike. Goals: peak under 400 MB, closed within 5 s.
"""

import argparse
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
        # Past 65,535 entries the end record's counts say "more" (0xFFFF) as ZIP64 would; the viewer
        # walks the local headers and reads no count.
        shown = min(count, 0xFFFF)
        out.write(b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, shown, shown, len(directory), offset, 0))
    os.chmod(path, 0o755)


def deep_names(count):
    # 125 folders of one letter and a leaf of up to 6: 256 bytes, within the 258 a name may have.
    folder = "d/" * 125
    return [f"{folder}f{n}" for n in range(count)]


def long_names(count):
    return [f"{n:08d}-" + "n" * 241 for n in range(count)]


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


def viewer_pid(timer_pid):
    """The viewer's process id: the one child of /usr/bin/time."""
    try:
        with open(f"/proc/{timer_pid}/task/{timer_pid}/children") as f:
            children = f.read().split()
    except OSError:
        return None
    return int(children[0]) if children else None


def high_water_kb(pid):
    """The process's peak resident memory so far (VmHWM), or None once it has gone."""
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmHWM:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def measure(book, expected_files, display):
    home, env = run_environment(display)
    report = os.path.join(home, "time.txt")
    try:
        program = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", report, book], env=env,
                                   stderr=subprocess.PIPE, stdout=subprocess.DEVNULL, stdin=subprocess.DEVNULL)
        viewer = None
        while viewer is None and program.poll() is None:
            viewer = viewer_pid(program.pid)
            time.sleep(0.01)
        own_kb = 0
        if not wait_for_page(program):
            raise RuntimeError(f"{book}: no first page")
        folders = [os.path.join(home, n) for n in os.listdir(home) if n.startswith("vellumark-")]
        while count_files(folders[0]) < expected_files:
            own_kb = max(own_kb, high_water_kb(viewer) or 0)
            time.sleep(1)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "."], env=env,
                                capture_output=True, text=True).stdout.split()[-1]
        subprocess.run(["xdotool", "mousemove", "--window", window, *map(str, EXIT_BUTTON)], env=env, check=True)
        clicked = time.monotonic()
        subprocess.run(["xdotool", "click", "1"], env=env, check=True)
        gone = None
        while program.poll() is None:
            own_kb = max(own_kb, high_water_kb(viewer) or 0)
            if gone is None and subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "."], env=env,
                                               capture_output=True).returncode != 0:
                gone = time.monotonic() - clicked
            time.sleep(0.02)
        ended = time.monotonic() - clicked
        with open(report) as f:
            tree_mb = int(f.read().split()[-1]) / 1024
        return own_kb / 1024, tree_mb, gone if gone is not None else ended, ended
    finally:
        shutil.rmtree(home, ignore_errors=True)


def plain_removal(names, work):
    """Seconds that `rm -rf` takes over the files of `names`, freshly written as the viewer writes them."""
    folder = os.path.join(work, "plain")
    for name in names:
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(b"x" * 512)
    started = time.monotonic()
    subprocess.run(["rm", "-rf", folder], check=True)
    return time.monotonic() - started


def main():
    parser = argparse.ArgumentParser(description="Peak memory and close time for deep and long names.")
    parser.add_argument("--scale", type=float, default=1.0, help="the share of each book's entries to make")
    parser.add_argument("viewers", nargs="+", metavar="VIEWER")
    args = parser.parse_args()
    deep, long = round(60000 * args.scale), round(150000 * args.scale)
    books = ((f"{deep:,} names at depth 125", deep_names(deep)), (f"{long:,} names of 250 bytes", long_names(long)))
    work = tempfile.mkdtemp(prefix="vellumark-deep-names-")
    xvfb, display = start_screen()
    try:
        print(f"{'book':<28} {'viewer':<36} {'own peak MB':>11} {'tree peak MB':>12} {'window gone s':>13} "
              f"{'ended s':>8}")
        for label, names in books:
            for viewer in args.viewers:
                book = os.path.join(work, "book")
                write_book(viewer, book, names)
                own, tree, gone, ended = measure(book, len(names) + 1, display)
                print(f"{label:<28} {viewer[-36:]:<36} {own:11.0f} {tree:12.0f} {gone:13.2f} {ended:8.2f}",
                      flush=True)
                os.remove(book)
            print(f"{label:<28} {'rm -rf of the same files':<36} {'':>11} {'':>12} {'':>13} "
                  f"{plain_removal(names, work):8.2f}", flush=True)
    finally:
        if xvfb is not None:
            xvfb.terminate()
            xvfb.wait()
        shutil.rmtree(work, ignore_errors=True)
    print("goals: peak under 400 MB, ended within 5 s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
