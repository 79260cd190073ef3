#!/usr/bin/env python3
"""End-to-end tests of one viewer at a time and of dropped files: real viewer processes under one
Xvfb sharing one runtime folder, as two starts by the same user do, and drops made through the
desktop's drag and drop protocol from a small drag source program. Run one case by name.

    run_instance_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--drag-source DRAG_SOURCE]
"""

import argparse
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import BUTTON_LEFT, colour_page  # noqa: E402
from viewer_harness import Screen, TestFailure, close_to, wait_until  # noqa: E402

RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)
CAPTION = "Instance Book"
HAND_OVER_KEY = 58


class Start:
    """One start of the book: its own TMPDIR and home, the runtime folder shared with the others."""

    def __init__(self, case, args=()):
        self.screen = case.screen
        self.home = tempfile.mkdtemp(prefix="start-", dir=case.workdir)
        self.tmpdir = os.path.join(self.home, "tmp")
        os.makedirs(self.tmpdir)
        env = self.screen.env()
        env.update({"TMPDIR": self.tmpdir, "HOME": self.home, "XDG_RUNTIME_DIR": case.runtime,
                    "XDG_CONFIG_HOME": os.path.join(self.home, "config"), "GSETTINGS_BACKEND": "memory",
                    "NO_AT_BRIDGE": "1"})
        self.log_path = os.path.join(self.home, "viewer.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([case.book, *args], env=env, stdout=log, stderr=subprocess.STDOUT,
                                            start_new_session=True)

    def private_folders(self):
        return [name for name in os.listdir(self.tmpdir) if os.path.isdir(os.path.join(self.tmpdir, name))]

    def wait_for_exit(self, timeout=15.0):
        wait_until("the viewer to end", lambda: self.process.poll() is not None, timeout=timeout)
        return self.process.returncode

    def kill(self, sig=signal.SIGTERM):
        if self.process.poll() is None:
            os.killpg(self.process.pid, sig)
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(self.process.pid, signal.SIGKILL)
                self.process.wait()

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")


class Case:
    def __init__(self, args, workdir):
        self.args = args
        self.workdir = workdir
        self.runtime = os.path.join(workdir, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.screen = Screen()
        self.starts = []
        source = os.path.join(workdir, "pages")
        os.makedirs(source)
        with open(os.path.join(source, "index.html"), "w") as f:
            f.write(colour_page(RED, marker="book"))
        # Files outside the book, handed over by later starts.
        self.outside = os.path.join(workdir, "outside")
        os.makedirs(self.outside)
        for name, text in (("green.html", colour_page(GREEN, link="yellow.html", marker="green")),
                           ("yellow.html", colour_page(YELLOW, marker="yellow")),
                           ("blue.html", colour_page(BLUE, marker="blue"))):
            with open(os.path.join(self.outside, name), "w") as f:
                f.write(text)
        self.book = os.path.join(workdir, "book")
        subprocess.run([args.book_tool, "build", source, "-o", self.book, "--viewer", args.viewer,
                        "--set", f"Window.Caption={CAPTION}"], check=True, capture_output=True)

    def start(self, *args):
        self.starts.append(Start(self, args))
        return self.starts[-1]

    def windows(self):
        out = self.screen.xdotool("search", "--onlyvisible", "--name", f"^{CAPTION}$", check=False)
        return out.split()

    def main_window(self):
        window = wait_until("the book's window", lambda: (self.windows() or [None])[0])
        out = self.screen.xdotool("getwindowgeometry", "--shell", window)
        values = dict(line.split("=", 1) for line in out.split())
        return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])

    def page_point(self):
        x, y, w, h = self.main_window()
        return x + w // 2, y + 49 + (h - 49) // 2

    def expect_page(self, colour, what, timeout=20.0):
        x, y = self.page_point()
        wait_until(f"{what} ({colour})", lambda: close_to(self.screen.pixel(x, y), colour), timeout=timeout)

    def keeps_page(self, colour, what, span=1.5):
        """The page stays `colour` for `span` seconds."""
        x, y = self.page_point()
        try:
            changed = wait_until("a change", lambda: not close_to(self.screen.pixel(x, y), colour), timeout=span)
        except TestFailure:
            return
        raise TestFailure(f"{what}: the page changed ({changed})")

    def click(self, x, y):
        self.screen.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def click_button(self, name):
        x, y, _, _ = self.main_window()
        self.click(x + BUTTON_LEFT[name] + 25, y + 4 + 20)

    def socket_path(self):
        return os.path.join(self.runtime, "vellumark", "socket")

    def send_raw(self, data):
        """Sends bytes to the running viewer as another program would; returns its answer."""
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as peer:
            peer.settimeout(5)
            peer.connect(self.socket_path())
            peer.sendall(data)
            peer.shutdown(socket.SHUT_WR)
            try:
                return peer.recv(1)
            except socket.timeout:
                return None

    def close(self, failed):
        if failed:
            target = os.path.join(os.getcwd(), f"e2e-{self.args.case}-failure.png")
            self.screen.save_screenshot(target)
            print(f"screenshot at failure: {target}")
            for start in self.starts:
                print(f"viewer output ({start.home}):\n{start.output()}")
        for start in self.starts:
            start.kill()
        self.screen.close()


def record(key, text, data=0.0):
    name = text.encode()[:255]
    return struct.pack("<iB", key, len(name)) + name.ljust(255, b"\0") + struct.pack("<d", data)


def expect_second_start_ends_quietly(case, second):
    code = second.wait_for_exit()
    if code != 0:
        raise TestFailure(f"the second start ended with status {code}:\n{second.output()}")
    if second.private_folders():
        raise TestFailure(f"the second start left files behind: {second.private_folders()}")
    if len(case.windows()) != 1:
        raise TestFailure(f"expected the first viewer's window only, found {case.windows()}")


# ---------------------------------------------------------------------------------------------


def hand_over(case):
    case.start()
    case.expect_page(RED, "the book's first page")
    second = case.start(os.path.join(case.outside, "green.html"))
    expect_second_start_ends_quietly(case, second)
    case.expect_page(GREEN, "the handed-over file in the first viewer")
    case.click(*case.page_point())
    case.expect_page(YELLOW, "the page linked from the handed-over file")
    case.click_button("Home")
    case.expect_page(GREEN, "Home going back to the handed-over file")


def bad_messages(case):
    case.start()
    case.expect_page(RED, "the book's first page")
    wait_until("the running viewer's socket", lambda: os.path.exists(case.socket_path()))
    green = os.path.join(case.outside, "green.html")
    answer = case.send_raw(record(13, green))
    if answer != b"\x01":
        raise TestFailure(f"a message with another key was not taken (answer {answer!r})")
    for what, data in (("a short record", record(HAND_OVER_KEY, green)[:100]), ("the key alone", b"\x3a\0\0\0"),
                       ("nothing", b"")):
        answer = case.send_raw(data)
        if answer:
            raise TestFailure(f"{what} was answered with {answer!r}")
    case.keeps_page(RED, "after messages that are no hand-over")
    if case.send_raw(record(HAND_OVER_KEY, os.path.join(case.outside, "blue.html"))) != b"\x01":
        raise TestFailure("a proper hand-over was not answered")
    case.expect_page(BLUE, "the file of a proper hand-over after the bad ones")


def stale_socket(case):
    doomed = case.start()
    case.expect_page(RED, "the first viewer's page")
    wait_until("the running viewer's socket", lambda: os.path.exists(case.socket_path()))
    doomed.kill(signal.SIGKILL)
    if not os.path.exists(case.socket_path()):
        raise TestFailure("the killed viewer's socket is gone; the case tests nothing")
    wait_until("the killed viewer's window to go", lambda: not case.windows())
    case.start()
    case.expect_page(RED, "the next viewer's page")
    second = case.start(os.path.join(case.outside, "blue.html"))
    expect_second_start_ends_quietly(case, second)
    case.expect_page(BLUE, "a hand-over to the viewer that replaced the killed one")


def drop(case, names, target):
    """Drags the files `names` (in that order) from the drag source and drops them at `target`."""
    if not case.args.drag_source:
        raise TestFailure("no --drag-source given")
    files = [os.path.join(case.outside, name) for name in names]
    source = subprocess.Popen([case.args.drag_source, *files], env=case.screen.env(), stdout=subprocess.PIPE,
                              stderr=subprocess.STDOUT, text=True)
    try:
        wait_until("the drag source", lambda: case.screen.xdotool("search", "--onlyvisible", "--name",
                                                                  "^drag-source$", check=False).strip())
        start = (60, 60)
        case.screen.xdotool("mousemove", "--sync", *map(str, start))
        case.screen.xdotool("mousedown", "1")
        steps = 12
        for i in range(1, steps + 1):
            x = start[0] + (target[0] - start[0]) * i // steps
            y = start[1] + (target[1] - start[1]) * i // steps
            case.screen.xdotool("mousemove", "--sync", str(x), str(y))
            time.sleep(0.03)
        time.sleep(0.2)
        case.screen.xdotool("mouseup", "1")
        # The drag source prints one line when its drag is over: only then has the drop been made.
        ready, _, _ = select.select([source.stdout], [], [], 10)
        if not ready or "drag result" not in source.stdout.readline():
            raise TestFailure("the drag did not end")
    finally:
        source.kill()
        source.wait()


def toolbar_point(case):
    x, y, w, _ = case.main_window()
    return x + w - 40, y + 24


def drop_on_page(case):
    case.start()
    case.expect_page(RED, "the book's first page")
    # Opened last-dropped first: blue, then yellow, which stays shown.
    drop(case, ["yellow.html", "blue.html"], case.page_point())
    case.expect_page(YELLOW, "the first of two dropped files, opened last")
    # The walk ends at the first name that is no file: nothing opens.
    drop(case, ["green.html", "missing.html"], case.page_point())
    case.keeps_page(YELLOW, "after a drop whose last file is missing")
    drop(case, ["missing.html", "green.html"], case.page_point())
    case.expect_page(GREEN, "the file dropped after a missing one")


def drop_on_toolbar(case):
    case.start()
    case.expect_page(RED, "the book's first page")
    drop(case, ["green.html", "blue.html"], toolbar_point(case))
    case.expect_page(GREEN, "a drop on the toolbar")


CASES = {f.__name__: f for f in (hand_over, bad_messages, stale_socket, drop_on_page, drop_on_toolbar)}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--viewer", required=True)
    parser.add_argument("--book-tool", required=True)
    parser.add_argument("--drag-source")
    args = parser.parse_args()
    for tool in ("Xvfb", "xdotool", "import"):
        if shutil.which(tool) is None:
            print(f"{tool} is missing (scripts/install-deps.sh installs it)")
            return 1
    workdir = tempfile.mkdtemp(prefix=f"vellumark-e2e-{args.case}-")
    case = None
    failed = True
    try:
        case = Case(args, workdir)
        CASES[args.case](case)
        failed = False
    except TestFailure as failure:
        print(f"FAILED: {failure}")
    finally:
        if case is not None:
            case.close(failed)
        shutil.rmtree(workdir, ignore_errors=True)
    print("passed" if not failed else "failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
