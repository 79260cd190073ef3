#!/usr/bin/env python3
"""End-to-end tests of one viewer per book, of termination signals and of dropped files: real
viewer processes under one Xvfb sharing one runtime folder, as two starts by the same user do,
and drops made through the desktop's drag and drop protocol from a small drag source program.
Run one case by name.

    run_instance_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--drag-source DRAG_SOURCE]
                        [--window-manager openbox]
"""

import fcntl
import os
import select
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import (BLUE, GREEN, RED, YELLOW, Screen, TestFailure, button_point,  # noqa: E402
                            close_to, colour_page, end_process_group, page_point, run_one_case, wait_until)

CAPTION = "Instance Book"
OTHER_CAPTION = "Another Book"
HAND_OVER_KEY = 58
PASSWORD_TITLE = "This Viewer requires a password."
PAGE_PASSWORD_TITLE = "Password for this page"
OPEN_DIALOG_TITLE = "Select a file"


def book_identity(book):
    """The name a book is known by, as the viewer makes it: a 64-bit FNV-1a hash, in hex, of the
    book file's full path, its size and its modification time."""
    path = os.path.realpath(book)
    info = os.stat(path)
    seconds, nanoseconds = divmod(info.st_mtime_ns, 1_000_000_000)
    key = path.encode() + b"\0" + str(info.st_size).encode() + b"\0" + f"{seconds}.{nanoseconds}".encode()
    value = 0xcbf29ce484222325
    for byte in key:
        value = ((value ^ byte) * 0x100000001b3) % (1 << 64)
    return "%016x" % value


class Start:
    """One start of the book: its own TMPDIR and home, the runtime folder shared with the others."""

    def __init__(self, case, args=(), book=None, runtime=None, prepare_tmpdir=None, tmpdir=None):
        self.screen = case.screen
        self.home = tempfile.mkdtemp(prefix="start-", dir=case.workdir)
        # A TMPDIR of its own, unless it shares an earlier start's.
        self.tmpdir = tmpdir or os.path.join(self.home, "tmp")
        os.makedirs(self.tmpdir, exist_ok=True)
        # Folders planted there before the start (named by prepare_tmpdir) are not the viewer's own.
        self.planted = prepare_tmpdir(self.tmpdir) if prepare_tmpdir else []
        env = self.screen.env()
        env.update({"TMPDIR": self.tmpdir, "HOME": self.home, "XDG_RUNTIME_DIR": runtime or case.runtime,
                    "XDG_CONFIG_HOME": os.path.join(self.home, "config"), "GSETTINGS_BACKEND": "memory",
                    "NO_AT_BRIDGE": "1"})
        self.log_path = os.path.join(self.home, "viewer.log")
        with open(self.log_path, "wb") as log:
            self.process = subprocess.Popen([book or case.book, *args], env=env, stdout=log, stderr=subprocess.STDOUT,
                                            start_new_session=True)

    def private_folders(self):
        return [name for name in os.listdir(self.tmpdir) if os.path.isdir(os.path.join(self.tmpdir, name))
                and name not in self.planted]

    def wait_for_exit(self, timeout=15.0):
        wait_until("the viewer to end", lambda: self.process.poll() is not None, timeout=timeout)
        return self.process.returncode

    def kill(self, sig=signal.SIGTERM):
        end_process_group(self.process, sig)

    def signal(self, sig):
        """Sends `sig` to the viewer alone, as a logout or a kill does."""
        os.kill(self.process.pid, sig)

    def stays_running(self, span):
        """The viewer is still running after `span` seconds."""
        try:
            wait_until("the viewer to end", lambda: self.process.poll() is not None, timeout=span)
        except TestFailure:
            return True
        return False

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")


class Case:
    def __init__(self, args, workdir):
        self.args = args
        self.workdir = workdir
        self.runtime = os.path.join(workdir, "run")
        os.makedirs(self.runtime, mode=0o700)
        self.screen = Screen(window_manager=args.window_manager)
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
        self.source = source
        self.book = self.build_book("book")

    def build_book(self, name, *options, source=None, caption=CAPTION):
        book = os.path.join(self.workdir, name)
        subprocess.run([self.args.book_tool, "build", source or self.source, "-o", book, "--viewer", self.args.viewer,
                        "--set", f"Window.Caption={caption}", *options], check=True, capture_output=True)
        return book

    def start(self, *args, book=None, runtime=None, prepare_tmpdir=None, tmpdir=None):
        self.starts.append(Start(self, args, book, runtime, prepare_tmpdir, tmpdir))
        return self.starts[-1]

    def window_titled(self, title, timeout=20.0):
        return wait_until(f"a window titled {title!r}", lambda: (self.screen.visible_windows(title) or [None])[0],
                          timeout=timeout)

    def press(self, window, key):
        self.screen.xdotool("windowfocus", "--sync", window, check=False)
        self.screen.xdotool("key", key)

    def windows(self):
        return self.screen.visible_windows(CAPTION)

    def main_window(self):
        window = wait_until("the book's window", lambda: (self.windows() or [None])[0])
        return self.screen.geometry(window)

    def page_point(self):
        return page_point(self.main_window())

    def expect_page(self, colour, what, timeout=20.0):
        # The point is taken again each time: a window manager may still be placing the window (a
        # window just brought back from the task bar, say).
        def shows():
            x, y = self.page_point()
            return close_to(self.screen.pixel(x, y), colour)
        wait_until(f"{what} ({colour})", shows, timeout=timeout)

    def keeps_page(self, colour, what, span=1.5):
        """The page stays `colour` for `span` seconds. A single odd sample on a busy machine (the view
        repainting as a drag leaves it) is looked at again: a page that changed stays changed."""
        x, y = self.page_point()

        def changed():
            if close_to(self.screen.pixel(x, y), colour):
                return None
            time.sleep(0.3)
            seen = self.screen.pixel(x, y)
            return None if close_to(seen, colour) else seen
        try:
            seen = wait_until("a change", changed, timeout=span)
        except TestFailure:
            return
        raise TestFailure(f"{what}: the page changed (it shows {seen})")

    def click(self, x, y):
        self.screen.xdotool("mousemove", "--sync", str(x), str(y), "click", "1")

    def click_button(self, name):
        self.click(*button_point(self.main_window(), name))

    def meeting_place(self, name, book=None):
        """The book's `name` ("lock" or "socket") in the runtime folder, where its viewers meet."""
        return os.path.join(self.runtime, "vellumark", f"{name}-{book_identity(book or self.book)}")

    def socket_path(self):
        return self.meeting_place("socket")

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
            self.screen.save_failure_screenshot(self.args.case)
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


def keys_after_hand_over(case):
    """The handed-over page has the keyboard: End scrolls it without a click."""
    bands = "".join(f"<div style='height:100vh;background:#%02x%02x%02x'></div>" % c for c in (RED, GREEN, BLUE))
    long_page = os.path.join(case.outside, "long.html")
    with open(long_page, "w") as f:
        f.write(f"<html><body style='margin:0'>{bands}</body></html>\n")
    case.start(os.path.join(case.outside, "yellow.html"))
    case.expect_page(YELLOW, "the first viewer's page")
    second = case.start(long_page)
    expect_second_start_ends_quietly(case, second)
    case.expect_page(RED, "the top of the handed-over page")
    case.press(case.windows()[0], "End")
    case.expect_page(BLUE, "the end of the handed-over page after End")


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


# --- One viewer per book: another book opens its own window --------------------------------


def other_book(case):
    """A second book, blue where the first is red, under a caption of its own."""
    source = os.path.join(case.workdir, "other-pages")
    os.makedirs(source)
    with open(os.path.join(source, "index.html"), "w") as f:
        f.write(colour_page(BLUE, marker="other book"))
    return case.build_book("other-book", source=source, caption=OTHER_CAPTION)


def page_point_of(case, title):
    return page_point(case.screen.geometry(case.window_titled(title)))


def expect_page_of(case, title, colour, what):
    x, y = page_point_of(case, title)
    wait_until(f"{what} ({colour})", lambda: close_to(case.screen.pixel(x, y), colour))


def active_window(case):
    """The window the window manager says has the keyboard, as a decimal id; None without one."""
    if case.screen.window_manager is None:
        return None
    return case.screen.xdotool("getactivewindow", check=False).strip() or None


def bring_to_front(case, title):
    """The reader switches to the window titled `title` (the desktop raises it)."""
    window = case.window_titled(title)
    if case.screen.window_manager is None:
        case.screen.xdotool("windowraise", window, check=False)
    else:
        case.screen.xdotool("windowactivate", "--sync", window, check=False)
        wait_until(f"{title!r} to be the active window", lambda: active_window(case) == window, timeout=10)


def expect_book_ends_at_once(case, start, what):
    """A later start of a running book ends quickly and cleanly, leaving one window of the book."""
    began = time.monotonic()
    code = start.wait_for_exit(timeout=10)
    took = time.monotonic() - began
    if code != 0:
        raise TestFailure(f"{what}: the start ended with status {code}:\n{start.output()}")
    if took > 3.0:
        raise TestFailure(f"{what}: the start took {took:.1f} s to end")
    if start.private_folders():
        raise TestFailure(f"{what}: the start left files behind: {start.private_folders()}")
    if len(case.windows()) != 1:
        raise TestFailure(f"{what}: expected one window of the book, found {case.windows()}")


def two_books(case):
    """Two different books open side by side, each in its own window with its own first page; a
    file started with either book goes to that book's window alone."""
    first = case.start()
    case.expect_page(RED, "the first book's first page")
    other = other_book(case)
    second = case.start(book=other)
    expect_page_of(case, OTHER_CAPTION, BLUE, "the second book's own first page")
    if not first.stays_running(0.5) or second.process.poll() is not None:
        raise TestFailure("both books should run side by side:\n" + first.output() + second.output())
    if len(case.windows()) != 1 or len(case.screen.visible_windows(OTHER_CAPTION)) != 1:
        raise TestFailure(f"expected one window per book, found {case.windows()} and "
                          f"{case.screen.visible_windows(OTHER_CAPTION)}")
    if len(first.private_folders()) != 1 or len(second.private_folders()) != 1:
        raise TestFailure("each book should have a private folder of its own")
    bring_to_front(case, CAPTION)
    case.expect_page(RED, "the first book's page, still its own")

    # A file started with a book is handed to that book's viewer, whichever window is in front.
    bring_to_front(case, OTHER_CAPTION)
    handing = case.start(os.path.join(case.outside, "green.html"))
    expect_book_ends_at_once(case, handing, "a file started with the first book")
    case.expect_page(GREEN, "the file handed to the first book")
    handing = case.start(os.path.join(case.outside, "yellow.html"), book=other)
    code = handing.wait_for_exit()
    if code != 0:
        raise TestFailure(f"a file started with the second book: status {code}:\n{handing.output()}")
    expect_page_of(case, OTHER_CAPTION, YELLOW, "the file handed to the second book")
    bring_to_front(case, CAPTION)
    case.expect_page(GREEN, "the first book keeping its own file")


def same_book_comes_forward(case):
    """A book started again without a file brings its running window to the front, and ends."""
    case.start()
    case.expect_page(RED, "the book's first page")
    book_window = case.window_titled(CAPTION)
    case.start(book=other_book(case))
    expect_page_of(case, OTHER_CAPTION, BLUE, "the other book's first page")
    bring_to_front(case, OTHER_CAPTION)
    x, y = page_point(case.screen.geometry(book_window))
    # The two windows overlap where the book's page is: what shows there tells which is in front.
    wait_until("the other book's window in front of the book's page",
               lambda: close_to(case.screen.pixel(x, y), BLUE), timeout=10)

    again = case.start()
    expect_book_ends_at_once(case, again, "the book started again")
    wait_until("the book's window in front again", lambda: close_to(case.screen.pixel(x, y), RED), timeout=10)
    if case.screen.window_manager is not None:
        wait_until("the book's window to have the keyboard", lambda: active_window(case) == book_window, timeout=10)
        # Minimised, the window is restored.
        case.screen.xdotool("windowminimize", "--sync", book_window, check=False)
        wait_until("the book's window to be minimised", lambda: not case.windows(), timeout=10)
        again = case.start()
        expect_book_ends_at_once(case, again, "the book started again while minimised")
        wait_until("the minimised window restored and active", lambda: active_window(case) == book_window,
                   timeout=10)
    case.expect_page(RED, "the book's own page, unchanged")


def comes_forward_with_its_dialog(case):
    """Started again while a dialog of the book is open, the book comes forward with that dialog in
    front (the window waits for it), and the start ends at once rather than wait for the dialog."""
    case.start()
    case.expect_page(RED, "the book's first page")
    case.click_button("Open")
    dialog = case.window_titled(OPEN_DIALOG_TITLE)
    case.start(book=other_book(case))
    expect_page_of(case, OTHER_CAPTION, BLUE, "the other book's first page")
    bring_to_front(case, OTHER_CAPTION)
    x, y = page_point_of(case, OTHER_CAPTION)
    dx, dy, dw, dh = case.screen.geometry(dialog)
    if not (dx <= x < dx + dw and dy <= y < dy + dh):
        raise TestFailure("the other book's page does not overlap the dialog; the case tests nothing")
    wait_until("the other book in front of the dialog", lambda: close_to(case.screen.pixel(x, y), BLUE), timeout=10)

    again = case.start()
    expect_book_ends_at_once(case, again, "the book started again while its dialog is open")
    wait_until("the dialog in front of both books",
               lambda: not close_to(case.screen.pixel(x, y), BLUE) and not close_to(case.screen.pixel(x, y), RED),
               timeout=10)
    if case.screen.window_manager is not None:
        wait_until("the dialog to have the keyboard", lambda: active_window(case) == dialog, timeout=10)
    case.press(dialog, "Escape")
    wait_until("the dialog to close", lambda: not case.screen.visible_windows(OPEN_DIALOG_TITLE), timeout=10)
    case.expect_page(RED, "the book's own page once its dialog closed")


def comes_forward_with_its_password_prompt(case):
    """A locked book started again while its password prompt waits (its window not shown yet)
    brings that prompt to the front."""
    locked = case.build_book("locked-book", "--password", "sesame")
    case.start(book=locked)
    prompt = case.window_titled(PASSWORD_TITLE)
    case.start(book=other_book(case))
    expect_page_of(case, OTHER_CAPTION, BLUE, "the other book's first page")
    bring_to_front(case, OTHER_CAPTION)
    px, py, pw, ph = case.screen.geometry(prompt)
    cx, cy = px + pw // 2, py + ph // 2
    if not close_to(case.screen.pixel(cx, cy), BLUE):
        raise TestFailure("the other book's window does not cover the prompt; the case tests nothing")

    again = case.start(book=locked)
    code = again.wait_for_exit(timeout=10)
    if code != 0:
        raise TestFailure(f"the locked book started again ended with status {code}:\n{again.output()}")
    wait_until("the prompt in front of the other book", lambda: not close_to(case.screen.pixel(cx, cy), BLUE),
               timeout=10)
    if case.screen.window_manager is not None:
        wait_until("the prompt to have the keyboard", lambda: active_window(case) == prompt, timeout=10)
    case.screen.xdotool("windowfocus", "--sync", prompt, check=False)
    case.screen.xdotool("type", "--delay", "20", "sesame")
    case.screen.xdotool("key", "Return")
    case.expect_page(RED, "the locked book's first page once its password was given")


# --- A file that cannot be handed over is never lost without a word -------------------------


def expect_told_and_failed(case, start, what):
    """`start` shows an error box and no book, and ends with status 1 once the box is closed."""
    box = case.window_titled("Error", timeout=15)
    if case.windows():
        raise TestFailure(f"{what}: a book window opened: {case.windows()}")
    if start.process.poll() is not None:
        raise TestFailure(f"{what}: the start ended before its box was closed")
    case.press(box, "Return")
    code = start.wait_for_exit()
    if code != 1:
        raise TestFailure(f"{what}: the start ended with status {code}:\n{start.output()}")
    if start.private_folders():
        raise TestFailure(f"{what}: the start left files behind: {start.private_folders()}")


def lock_held_without_listener(case):
    folder = os.path.join(case.runtime, "vellumark")
    os.makedirs(folder, mode=0o700)
    with open(case.meeting_place("lock"), "w") as lock:
        # A process that took the lock and never listens, as a hung viewer might be.
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        second = case.start(os.path.join(case.outside, "green.html"))
        expect_told_and_failed(case, second, "a start facing a lock holder that never listens")


def full_queue_without_taker(case):
    folder = os.path.join(case.runtime, "vellumark")
    os.makedirs(folder, mode=0o700)
    with open(case.meeting_place("lock"), "w") as lock, \
            socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as listener:
        # A hung viewer: it holds the lock and listens, but takes nothing, and its queue is full.
        fcntl.flock(lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
        listener.bind(case.socket_path())
        listener.listen(0)
        queued = []
        try:
            while len(queued) < 64:
                peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                peer.setblocking(False)
                try:
                    peer.connect(case.socket_path())
                except BlockingIOError:
                    peer.close()
                    break
                queued.append(peer)
            second = case.start(os.path.join(case.outside, "green.html"))
            expect_told_and_failed(case, second, "a start facing a full queue nobody takes from")
        finally:
            for peer in queued:
                peer.close()


def crowded_queue(case):
    case.start()
    case.expect_page(RED, "the book's first page")
    wait_until("the running viewer's socket", lambda: os.path.exists(case.socket_path()))
    crowd = []
    try:
        # More silent connections than the running viewer takes at once, a few at a time so that
        # it takes each batch before the next comes.
        for _ in range(4):
            for _ in range(6):
                peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                peer.setblocking(False)
                try:
                    peer.connect(case.socket_path())
                except OSError:
                    peer.close()
                    break
                crowd.append(peer)
            time.sleep(0.2)
        if len(crowd) < 17:
            raise TestFailure(f"only {len(crowd)} connections reached the running viewer")
        second = case.start(os.path.join(case.outside, "green.html"))
        expect_second_start_ends_quietly(case, second)
        case.expect_page(GREEN, "the file handed over past the crowd")
    finally:
        for peer in crowd:
            peer.close()


def hand_over_waits_for_dialog(case):
    case.start()
    case.expect_page(RED, "the book's first page")
    case.click_button("Open")
    dialog = case.window_titled(OPEN_DIALOG_TITLE)
    second = case.start(os.path.join(case.outside, "green.html"))
    # The running viewer takes the file but shows it only once its dialog is closed; until then
    # the second start waits for the answer that says the file is with the browser.
    if not second.stays_running(2.0):
        raise TestFailure(f"the second start ended (status {second.process.returncode}) while its file "
                          "could not be shown yet")
    case.press(dialog, "Escape")
    case.expect_page(GREEN, "the handed-over file once the dialog closed")
    expect_second_start_ends_quietly(case, second)


# --- Termination signals are honoured at every moment --------------------------------------


def expect_ended_by(case, start, sig, what, timeout=6):
    try:
        code = start.wait_for_exit(timeout=timeout)
    except TestFailure:
        raise TestFailure(f"{what}: the viewer did not end after {signal.Signals(sig).name}")
    if code != 128 + sig:
        raise TestFailure(f"{what}: the viewer ended with status {code}:\n{start.output()}")
    if start.private_folders():
        raise TestFailure(f"{what}: the private folder is still there: {start.private_folders()}")


def unsafe_runtime(case):
    folder = os.path.join(case.workdir, "unsafe-run")
    os.makedirs(os.path.join(folder, "vellumark"), exist_ok=True)
    os.chmod(os.path.join(folder, "vellumark"), 0o777)
    return folder


def too_long_runtime(case):
    folder = os.path.join(case.workdir, "x" * 120)
    os.makedirs(folder, mode=0o700, exist_ok=True)
    return folder


def start_with_runtime(make_runtime):
    """A start whose runtime folder makes it show an error box before its book opens."""
    def start(case):
        started = case.start(runtime=make_runtime(case))
        case.window_titled("Error")
        return started
    return start


def start_locked_book(case):
    started = case.start(book=case.build_book("locked-book", "--password", "sesame"))
    case.window_titled(PASSWORD_TITLE)
    return started


def start_guarded_page(case):
    source = os.path.join(case.workdir, "guarded-pages")
    os.makedirs(source, exist_ok=True)
    with open(os.path.join(source, "index.html"), "w") as f:
        f.write(colour_page(RED, link="secret.html", marker="open"))
    with open(os.path.join(source, "secret.html"), "w") as f:
        f.write('<!--PASSWORD="sesame" PAGE="secret" -->\n' + colour_page(BLUE, marker="classified words"))
    started = case.start(book=case.build_book("guarded-book", "--encrypt", "secret.html", source=source))
    case.expect_page(RED, "the book's first page")
    case.click(*case.page_point())
    case.window_titled(PAGE_PASSWORD_TITLE)
    return started


def start_and_open(open_it):
    """The book's first page, then something that holds a loop of its own opened over it."""
    def start(case):
        started = case.start()
        case.expect_page(RED, "the book's first page")
        open_it(case)
        return started
    return start


def open_the_open_dialog(case):
    case.click_button("Open")
    case.window_titled(OPEN_DIALOG_TITLE)


def open_the_context_menu(case):
    x, y = case.page_point()
    case.screen.xdotool("mousemove", "--sync", str(x), str(y))
    # The viewer's own menu opens over the page; its first item covers the page's colour there.
    menu_shown = lambda: not close_to(case.screen.pixel(x + 30, y + 12), RED)
    for attempt in range(3):
        case.screen.xdotool("click", "3")
        try:
            wait_until("the menu over the page", menu_shown, timeout=5)
            return
        except TestFailure:
            if attempt == 2:
                raise


def no_book_window(case, started, what):
    if case.windows():
        raise TestFailure(f"{what}: the book's window is shown")


def no_decrypted_text_left(case, started, what):
    for root, _, files in os.walk(started.home):
        for name in files:
            path = os.path.join(root, name)
            with open(path, "rb") as f:
                if path != started.log_path and b"classified words" in f.read():
                    raise TestFailure(f"{what}: decrypted text left in {path}")


def every_window_gone(case, started, what):
    wait_until(f"the viewer's windows to go after {what}", lambda: not case.windows() and
               not case.screen.visible_windows(OPEN_DIALOG_TITLE), timeout=5)


# --- Long work gives way to a signal and to the reader -------------------------------------


def deflated(data):
    packer = zlib.compressobj(9, zlib.DEFLATED, -15)
    return packer.compress(data) + packer.flush()


def write_zip(path, entries):
    """A ZIP of (name, data size, CRC-32, deflated data) entries, written as the book tool writes its
    first entry (version 20, flags 2, deflated), so the viewer finds it appended to itself."""
    records, offset = [], 0
    with open(path, "wb") as out:
        for name, size, crc, data in entries:
            encoded = name.encode()
            fields = struct.pack("<HHHHHIIIH", 20, 2, 8, 0, 0, crc, len(data), size, len(encoded))
            local = b"PK\x03\x04" + fields + struct.pack("<H", 0) + encoded
            out.write(local)
            out.write(data)
            records.append(b"PK\x01\x02" + struct.pack("<H", 20) + fields + struct.pack("<HHHHII", 0, 0, 0, 0, 0, offset)
                           + encoded)
            offset += len(local) + len(data)
        # Joined once: a book of many entries would otherwise copy its growing directory each time.
        central = b"".join(records)
        out.write(central)
        out.write(b"PK\x05\x06" + struct.pack("<HHHHIIH", 0, 0, len(entries), len(entries), len(central), offset, 0))


def bomb_book(case):
    """The first page, then one 64 MB entry of zeros stored 160 times under one name: 10 GB to write
    in all, from a book of 10 MB, while the disk only ever holds one copy of it."""
    page = colour_page(RED, marker="bomb").encode()
    zeros = bytes(64 << 20)
    bomb = ("zeros.bin", len(zeros), zlib.crc32(zeros), deflated(zeros))
    archive = os.path.join(case.workdir, "bomb.zip")
    write_zip(archive, [("index.html", len(page), zlib.crc32(page), deflated(page))] + [bomb] * 160)
    book = os.path.join(case.workdir, "bomb-book")
    with open(book, "wb") as out:
        for part in (case.args.viewer, archive):
            with open(part, "rb") as f:
                out.write(f.read())
    os.chmod(book, 0o755)
    return book


def start_extracting_a_bomb(case):
    started = case.start(book=bomb_book(case))
    def writing():
        folders = started.private_folders()
        bomb = folders and os.path.join(started.tmpdir, folders[0], "zeros.bin")
        return bomb and os.path.exists(bomb) and os.path.getsize(bomb) > 0
    wait_until("the viewer writing the bomb's zeros", writing, timeout=15, interval=0.02)
    return started


# The first page names one picture, deep in the book's folders (as deep as a name the viewer reads
# may go), in tens of thousands of letter cases: each spelling is looked up folder by folder, and
# the first thousand or so get links of their own.
DEEP_FOLDERS = ["d"] * 112
PICTURE_NAME = "manyspellingsofone.gif"
SPELLINGS = 30000


def many_spellings_book(case):
    source = os.path.join(case.workdir, "spellings-pages")
    deep = os.path.join(source, *DEEP_FOLDERS)
    os.makedirs(deep)
    with open(os.path.join(deep, PICTURE_NAME), "wb") as f:
        f.write(b"GIF89a")
    prefix = "/".join(DEEP_FOLDERS) + "/"
    letters = PICTURE_NAME[:-4]
    tags = []
    for number in range(1, SPELLINGS + 1):
        spelled = "".join(c.upper() if number >> i & 1 else c for i, c in enumerate(letters))
        tags.append(f"<img src='{prefix}{spelled}.gif'>")
    with open(os.path.join(source, "index.html"), "w") as f:
        f.write(colour_page(RED, marker="spellings").replace("</body>", "\n".join(tags) + "</body>"))
    return case.build_book("spellings-book", source=source)


def start_making_aliases(case):
    started = case.start(book=many_spellings_book(case))
    def linking():
        folders = started.private_folders()
        deep = folders and os.path.join(started.tmpdir, folders[0], *DEEP_FOLDERS)
        return deep and os.path.isdir(deep) and any(os.path.islink(os.path.join(deep, name))
                                                    for name in os.listdir(deep))
    wait_until("the first links for the picture's spellings", linking, timeout=15, interval=0.02)
    return started


def dead_viewer_folder(files):
    """Plants, in a viewer's TMPDIR, the folder of a viewer killed long ago holding `files` files."""
    def plant(tmpdir):
        folder = os.path.join(tmpdir, "vellumark-dead01")
        os.makedirs(folder)
        folder_fd = os.open(folder, os.O_RDONLY | os.O_DIRECTORY)
        try:
            for number in range(files):
                os.close(os.open(f"page{number}.html", os.O_WRONLY | os.O_CREAT, 0o600, dir_fd=folder_fd))
        finally:
            os.close(folder_fd)
        # The mark of a viewer's folder; its lock went with the viewer.
        with open(os.path.join(folder, ".vellumark\\in-use"), "w"):
            pass
        return ["vellumark-dead01"]
    return plant


def hand_over_during_stale_folder_removal(case):
    """A killed viewer's folder of many files is removed once the first page shows, without holding
    up the window: a file handed over meanwhile is shown while that folder is still being removed."""
    first = case.start(prepare_tmpdir=dead_viewer_folder(120000))
    dead = os.path.join(first.tmpdir, "vellumark-dead01")
    case.expect_page(RED, "the book's first page")
    second = case.start(os.path.join(case.outside, "green.html"))
    # The second start ends once the first viewer has shown its file and said so.
    wait_until("the second start to end", lambda: second.process.poll() is not None, timeout=20, interval=0.02)
    if not os.path.exists(dead):
        raise TestFailure("the hand-over was answered only once the killed viewer's folder was gone")
    expect_second_start_ends_quietly(case, second)
    case.expect_page(GREEN, "the handed-over file")
    wait_until("the killed viewer's folder to go", lambda: not os.path.exists(dead), timeout=60)


def signal_during_stale_folder_removal(case):
    """A signal ends the viewer at once even while it removes a killed viewer's folder of many files:
    the removal stops where it is, and what is left of that folder keeps its mark, for the next viewer
    to finish."""
    started = case.start(prepare_tmpdir=dead_viewer_folder(80000))
    dead = os.path.join(started.tmpdir, "vellumark-dead01")
    wait_until("the removal of the killed viewer's folder to begin",
               lambda: not os.path.exists(dead) or len(os.listdir(dead)) < 80001, timeout=20, interval=0.02)
    started.signal(signal.SIGTERM)
    expect_ended_by(case, started, signal.SIGTERM, "SIGTERM while a killed viewer's folder is removed", timeout=5)
    if not os.path.exists(dead):
        raise TestFailure("the removal of the killed viewer's folder went on to its end after the signal")
    if not os.path.isfile(os.path.join(dead, ".vellumark\\in-use")):
        raise TestFailure("the killed viewer's folder lost its mark before the rest of it")


# --- A book closed while it is started again, a large book closed --------------------------


# A book of many small files deep in folders: its private folder takes seconds to remove.
MANY_FILES = 60000
MANY_FOLDERS = ["folder"] * 20


def first_entries(marker):
    """The first page and a configuration that gives the window the case's caption, as entries."""
    page = colour_page(RED, marker=marker).encode()
    config = f"[Window]\r\nCaption={CAPTION}\r\n".encode()
    return [(name, len(data), zlib.crc32(data), deflated(data)) for name, data in
            (("index.html", page), ("KESTRA.CFG", config))]


def many_files_book(case):
    entries = first_entries("many files")
    small = deflated(b"x")
    prefix = "/".join(MANY_FOLDERS) + "/"
    entries += [(f"{prefix}f{n}.txt", 1, zlib.crc32(b"x"), small) for n in range(MANY_FILES)]
    archive = os.path.join(case.workdir, "many.zip")
    write_zip(archive, entries)
    book = os.path.join(case.workdir, "many-book")
    with open(book, "wb") as out:
        for part in (case.args.viewer, archive):
            with open(part, "rb") as f:
                out.write(f.read())
    os.chmod(book, 0o755)
    return book


def start_many_files(case, book):
    started = case.start(book=book)
    case.expect_page(RED, "the first page of the book of many files", timeout=60)
    last = os.path.join(*MANY_FOLDERS, f"f{MANY_FILES - 1}.txt")
    wait_until("the whole book written", lambda: started.private_folders() and os.path.exists(
        os.path.join(started.tmpdir, started.private_folders()[0], last)), timeout=60, interval=0.1)
    return started


def started_again_while_closing(case):
    """A book started again right after Exit, while the closing viewer still removes its many files,
    opens its own window: the closing viewer gave up the book's place first. The closing viewer's
    files still all go."""
    book = many_files_book(case)
    first = start_many_files(case, book)
    folder = os.path.join(first.tmpdir, first.private_folders()[0])
    case.click_button("Exit")
    wait_until("the closed viewer's window to go", lambda: not case.windows(), timeout=5, interval=0.02)
    second = case.start(book=book)
    case.expect_page(RED, "the book started again, in a window of its own", timeout=30)
    if second.process.poll() is not None:
        raise TestFailure(f"the book started again ended with status {second.process.returncode}")
    if first.wait_for_exit(timeout=60) != 0:
        raise TestFailure(f"the closed viewer ended badly:\n{first.output()}")
    if os.path.exists(folder):
        raise TestFailure("the closed viewer's private folder is still there")
    second.kill()


def start_closing_many_files(case):
    """A viewer of many files asked to close (Exit): its window goes and it removes its files."""
    started = start_many_files(case, many_files_book(case))
    case.click_button("Exit")
    wait_until("the window to go", lambda: not case.windows(), timeout=5, interval=0.02)
    return started


def expect_prompt_end(case, started, what):
    """SIGTERM ends the viewer within 5 s, with the status a shell gives it. A large private folder
    may be left part-way, keeping its mark for the next viewer's sweep."""
    folder = os.path.join(started.tmpdir, started.private_folders()[0])
    started.signal(signal.SIGTERM)
    try:
        code = started.wait_for_exit(timeout=5)
    except TestFailure:
        raise TestFailure(f"{what}: the viewer did not end within 5 s of SIGTERM") from None
    if code != 128 + signal.SIGTERM:
        raise TestFailure(f"{what}: the viewer ended with status {code}:\n{started.output()}")
    if os.path.exists(folder) and not os.path.isfile(os.path.join(folder, ".vellumark\\in-use")):
        raise TestFailure(f"{what}: what is left of the folder lost its mark")


def signal_while_closing_a_large_book(case):
    """A signal ends a viewer at once while it removes a closed book's many files."""
    expect_prompt_end(case, start_closing_many_files(case), "SIGTERM while a closed book's files are removed")


def signal_during_search(case):
    """A signal ends a viewer at once while its search dialog walks 25,000 pages."""
    expect_prompt_end(case, start_searching(case), "SIGTERM during the search dialog's walk of 25,000 pages")


def searching_book(case):
    """A book of 25,000 small pages, none holding the phrase searched for."""
    filler = b"<html><body><p>nothing to find here</p></body></html>\n"
    small = deflated(filler)
    entries = first_entries("search")
    entries += [(f"pages/p{n}.htm", len(filler), zlib.crc32(filler), small) for n in range(25000)]
    archive = os.path.join(case.workdir, "search.zip")
    write_zip(archive, entries)
    book = os.path.join(case.workdir, "search-book")
    with open(book, "wb") as out:
        for part in (case.args.viewer, archive):
            with open(part, "rb") as f:
                out.write(f.read())
    os.chmod(book, 0o755)
    return book


def start_searching(case):
    """The search dialog walks 25,000 pages for a phrase none holds."""
    started = case.start(book=searching_book(case))
    case.expect_page(RED, "the first page of the book to search", timeout=60)
    last = os.path.join("pages", "p24999.htm")
    wait_until("the whole book written", lambda: started.private_folders() and os.path.exists(
        os.path.join(started.tmpdir, started.private_folders()[0], last)), timeout=60, interval=0.1)
    case.click_button("Search")
    dialog = case.window_titled("Search For...")
    case.screen.xdotool("windowfocus", "--sync", dialog, check=False)
    case.screen.xdotool("type", "--delay", "10", "lighthouse")
    case.screen.xdotool("key", "Return")
    return started


# A termination signal ends the viewer, with the status a shell gives it and without its private
# folder, whatever is open at the time. Each case runs its rows in turn: (signal, what is open,
# how to start and open it, what else must hold afterwards).
SIGNAL_CASES = {
    "signal_during_startup_box": [
        (signal.SIGTERM, "the box about a runtime folder others may write to", start_with_runtime(unsafe_runtime),
         no_book_window),
        (signal.SIGTERM, "the box about a socket path too long for a local socket",
         start_with_runtime(too_long_runtime), no_book_window),
    ],
    "signal_during_password_prompt": [
        (signal.SIGTERM, "the viewer password prompt", start_locked_book, no_book_window),
    ],
    "signal_during_page_password": [
        (signal.SIGTERM, "a page's password prompt", start_guarded_page, no_decrypted_text_left),
    ],
    "signals_end_long_work": [
        (signal.SIGTERM, "the extraction of a book that decodes to 10 GB", start_extracting_a_bomb, None),
        (signal.SIGTERM, "the links for thousands of spellings of the first page's picture", start_making_aliases,
         None),
    ],

    "signals_close_dialogs": [
        (signal.SIGTERM, "the open dialog", start_and_open(open_the_open_dialog), every_window_gone),
        (signal.SIGINT, "the page area's menu", start_and_open(open_the_context_menu), every_window_gone),
        (signal.SIGHUP, "the open dialog", start_and_open(open_the_open_dialog), every_window_gone),
    ],
}


def signal_case(rows, bound=6):
    def run(case):
        for sig, what, start_it, afterwards in rows:
            started = start_it(case)
            started.signal(sig)
            description = f"{signal.Signals(sig).name} while {what} is up"
            expect_ended_by(case, started, sig, description, timeout=bound)
            if afterwards:
                afterwards(case, started, description)
    return run


CASES = {f.__name__: f for f in (hand_over, keys_after_hand_over, bad_messages, stale_socket, drop_on_page,
                                 drop_on_toolbar, lock_held_without_listener, full_queue_without_taker, crowded_queue,
                                 hand_over_waits_for_dialog, two_books, same_book_comes_forward,
                                 comes_forward_with_its_dialog, comes_forward_with_its_password_prompt,
                                 hand_over_during_stale_folder_removal, signal_during_stale_folder_removal,
                                 started_again_while_closing, signal_while_closing_a_large_book,
                                 signal_during_search)}
CASES.update({name: signal_case(rows) for name, rows in SIGNAL_CASES.items()})
# Long work looks for a signal at least every 100 ms; the rest of the 5 s is the normal shutdown.
CASES["signals_end_long_work"] = signal_case(SIGNAL_CASES["signals_end_long_work"], bound=5)



if __name__ == "__main__":
    sys.exit(run_one_case(CASES, Case, extra_options=("--drag-source", "--window-manager")))
