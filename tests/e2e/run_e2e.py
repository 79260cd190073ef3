#!/usr/bin/env python3
"""End-to-end tests of the viewer: run one case by name.

    run_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--window-manager openbox]

Each case makes its own book from small pages of large solid colours, starts the book under a
private Xvfb, drives it with xdotool and reads the result from screenshots and from the files the
viewer leaves (or does not leave) in its private TMPDIR.
"""

import os
import random
import shutil
import signal
import socket
import struct
import subprocess
import sys
import threading
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from viewer_harness import (BLUE, GREEN, RED, YELLOW, Screen, TestFailure, Viewer,  # noqa: E402
                            WindowWatch, accessible_subtree, button_point, close_to, colour_page, end_process_group, page_point, run_one_case, wait_until)

CAPTION = "E2E Book"
PASSWORD_TITLE = "This Viewer requires a password."
# The caption of a viewer without a book (the configuration's default).
CAPTION_OF_BARE_VIEWER = "Folioscope"


class Case:
    def __init__(self, args, workdir):
        self.args = args
        self.workdir = workdir
        self.screen = None
        self.viewer = None

    def make_book(self, pages, *options, name="book"):
        """A book of `pages` (text, or bytes for pictures) named `name` in the work folder."""
        source = os.path.join(self.workdir, "pages" if name == "book" else f"{name}-pages")
        os.makedirs(source, exist_ok=True)
        for path, content in pages.items():
            os.makedirs(os.path.dirname(os.path.join(source, path)), exist_ok=True)
            with open(os.path.join(source, path), "wb" if isinstance(content, bytes) else "w") as f:
                f.write(content)
        book = os.path.join(self.workdir, name)
        subprocess.run([self.args.book_tool, "build", source, "-o", book, "--viewer", self.args.viewer,
                        "--set", f"Window.Caption={CAPTION}", *options], check=True, capture_output=True)
        return book

    def start(self, book, *viewer_args, accessibility=False, env=None):
        """Starts `book`; with `accessibility`, on a screen whose widgets can be read (accessible_tree)."""
        self.screen = Screen(window_manager=self.args.window_manager, accessibility=accessibility)
        self.viewer = Viewer(self.screen, book, viewer_args, workdir=self.workdir, env=env)
        return self.viewer

    def main_window(self):
        return self.viewer.geometry(self.viewer.window(CAPTION))

    def expect_outer(self, window, expected, what):
        """The window with its frame settles at `expected` (x, y, width, height)."""
        seen = []
        def settled():
            seen.append(self.screen.outer_geometry(window))
            return seen[-1] == expected
        try:
            wait_until(f"{what} at {expected}", settled, timeout=10)
        except TestFailure as failure:
            raise TestFailure(f"{failure}; last seen at {seen[-1] if seen else None}") from None

    def page_point(self):
        return page_point(self.main_window())

    def click_button(self, name):
        self.viewer.click(*button_point(self.main_window(), name))

    def expect_page(self, colour, what):
        # The point is taken again each time: a window manager may still be placing the window.
        def shows():
            x, y = self.page_point()
            return close_to(self.screen.pixel(x, y), colour) or (x, y)
        wait_until(f"{what} ({colour})", lambda: shows() is True, timeout=20)

    def close(self, failed):
        if failed and self.screen is not None:
            self.screen.save_failure_screenshot(self.args.case)
            if self.viewer is not None:
                print("viewer output:\n" + self.viewer.output())
        if self.viewer is not None:
            self.viewer.close()
        if self.screen is not None:
            self.screen.close()


def stored_bytes(case, book, name):
    """The bytes of `name` as the book stores them, through the book tool's own extraction."""
    target = os.path.join(case.workdir, "extracted-" + os.path.basename(book))
    subprocess.run([case.args.book_tool, "extract", book, "-C", target], check=True, capture_output=True)
    with open(os.path.join(target, name), "rb") as f:
        return f.read()


def read(path):
    with open(path, "rb") as f:
        return f.read()


def exit_and_expect_no_folder(case, viewer, folder):
    """Clicks Exit; the viewer ends well and its private folder is gone."""
    case.click_button("Exit")
    code = viewer.wait_for_exit()
    if code != 0:
        raise TestFailure(f"the viewer ended with status {code}")
    if os.path.exists(folder):
        raise TestFailure(f"the private folder {folder} is still there")


# ---------------------------------------------------------------------------------------------


def first_page(case):
    book = case.make_book({"index.html": colour_page(RED, marker="first")})
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    folder = viewer.private_folder()
    if not os.path.isfile(os.path.join(folder, "index.html")):
        raise TestFailure(f"the book was not extracted into the private folder {folder}")


def first_page_order(case):
    # The viewer opens the last entry whose path holds First ("index.html"); in name order the
    # sub-folders' index pages would come after the root one.
    book = case.make_book({
        "index.html": colour_page(GREEN, marker="root index"),
        "a/index.html": colour_page(RED, marker="a"),
        "library/deep/index.html": colour_page(RED, marker="library"),
        "whatsnew/index.html": colour_page(RED, marker="whatsnew"),
    })
    case.start(book)
    case.expect_page(GREEN, "the root index page")


def back_forward_home(case):
    book = case.make_book({
        "index.html": colour_page(RED, link="second.html", marker="one"),
        "second.html": colour_page(GREEN, link="third.html", marker="two"),
        "third.html": colour_page(BLUE, marker="three"),
    })
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    for colour, what in ((GREEN, "the second page after a click"), (BLUE, "the third page after a click")):
        viewer.click(*case.page_point())
        case.expect_page(colour, what)
    steps = [("Back", GREEN), ("Back", RED), ("Forward", GREEN), ("Home", RED)]
    for button, colour in steps:
        case.click_button(button)
        case.expect_page(colour, f"the page after {button}")


def context_menu(case):
    # The second page cancels right clicks itself, as pages that guard their text often do.
    guarded = colour_page(GREEN, marker="two").replace("<body ", "<body oncontextmenu='return false' ")
    book = case.make_book({
        "index.html": colour_page(RED, link="second.html", marker="one"),
        "second.html": guarded,
    })
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    x, y = case.page_point()
    viewer.click(x, y)
    case.expect_page(GREEN, "the second page after a click")
    # The page area's right click opens the viewer's own menu, whose first item is Back, whatever
    # the page does with the click.
    menu_shown = lambda: not close_to(viewer.screen.pixel(x + 30, y + 12), GREEN)
    for attempt in range(3):
        # Right after a left click at the same spot a right click can be taken as part of it.
        time.sleep(0.5)
        viewer.screen.xdotool("click", "3")
        try:
            wait_until("the menu over the page", menu_shown, timeout=5)
            break
        except TestFailure:
            if attempt == 2:
                raise
    viewer.screen.xdotool("key", "Down", "Return")
    case.expect_page(RED, "the first page after Back from the menu")


def encrypted_page(case):
    book = case.make_book({
        "index.html": colour_page(RED, link="secret.html", marker="open"),
        "secret.html": colour_page(BLUE, marker="secret words"),
    }, "--encrypt", "secret.html")
    stored = stored_bytes(case, book, "secret.html")
    if b"secret words" in stored:
        raise TestFailure("the book tool stored the page in the clear")
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    viewer.click(*case.page_point())
    case.expect_page(BLUE, "the decrypted page")
    page = os.path.join(viewer.private_folder(), "secret.html")
    wait_until("the stored bytes back in the page file", lambda: read(page) == stored, timeout=10)


def wrong_password(case):
    """A refused password ends the viewer, with a failure status, before the book's window shows."""
    book = case.make_book({"index.html": colour_page(RED)}, "--password", "sesame")
    viewer = case.start(book)
    watch = WindowWatch(case.screen, CAPTION)
    try:
        prompt = viewer.window(PASSWORD_TITLE)
        viewer.type_into(prompt, "Sesame")
        error = viewer.window("Error")
        viewer.screen.xdotool("windowfocus", "--sync", error, check=False)
        viewer.screen.xdotool("key", "Return")
        code = viewer.wait_for_exit()
    finally:
        shown = watch.stop()
    if shown:
        raise TestFailure(f"the book's window showed behind a refused password: {sorted(set(shown))}")
    if code != 1:
        raise TestFailure(f"the viewer ended with status {code} after a refused password")
    if viewer.private_folders():
        raise TestFailure(f"the private folder is still there: {viewer.private_folders()}")


def right_password(case):
    book = case.make_book({"index.html": colour_page(GREEN)}, "--password", "sesame")
    viewer = case.start(book)
    prompt = viewer.window(PASSWORD_TITLE)
    viewer.type_into(prompt, "sesame")
    case.expect_page(GREEN, "the first page after the right password")
    if viewer.process.poll() is not None:
        raise TestFailure("the viewer ended after the right password")


def exit_cleans_up(case):
    book = case.make_book({
        "index.html": colour_page(YELLOW, link="secret.html", marker="open"),
        "secret.html": colour_page(BLUE, marker="classified words"),
    }, "--encrypt", "secret.html")
    viewer = case.start(book)
    case.expect_page(YELLOW, "the first page")
    viewer.click(*case.page_point())
    case.expect_page(BLUE, "the decrypted page")
    folder = viewer.private_folder()
    page = os.path.join(folder, "secret.html")
    wait_until("the page file stored again", lambda: b"classified words" not in read(page), timeout=10)
    exit_and_expect_no_folder(case, viewer, folder)
    for root, _, files in os.walk(viewer.home):
        for name in files:
            if name != "viewer.log" and b"classified words" in read(os.path.join(root, name)):
                raise TestFailure(f"decrypted text left in {os.path.join(root, name)}")


def stale_folders(case):
    """A viewer killed with SIGKILL cannot clean up; the next viewer removes its private folder once
    its own first page shows, and leaves a live viewer's folder and anything not a viewer's alone."""
    book = case.make_book({"index.html": colour_page(RED, marker="first")})
    shared = os.path.join(case.workdir, "shared-tmp")
    os.makedirs(shared)
    # Named like a private folder but without a viewer's marker, and a folder of another name.
    lookalike = os.path.join(shared, "vellumark-nomark")
    other = os.path.join(shared, "other-folder")
    for folder in (lookalike, other):
        os.makedirs(folder)
        with open(os.path.join(folder, "keep.txt"), "w") as f:
            f.write("keep")
    case.screen = Screen()
    started = []

    def start_viewer():
        before = set(os.listdir(shared))
        viewer = Viewer(case.screen, book, workdir=case.workdir, tmpdir=shared)
        started.append(viewer)
        new = wait_until("the new viewer's private folder", lambda: set(os.listdir(shared)) - before, timeout=15)
        case.viewer = viewer
        return viewer, os.path.join(shared, new.pop())

    try:
        # Each viewer has a runtime folder of its own, so none hands its start over to another.
        live, live_folder = start_viewer()
        case.expect_page(RED, "the live viewer's page")

        killed, killed_folder = start_viewer()
        wait_until("the book in the second viewer's folder",
                   lambda: os.path.isfile(os.path.join(killed_folder, "index.html")), timeout=15)
        end_process_group(killed.process, signal.SIGKILL)
        if not os.path.isfile(os.path.join(killed_folder, "index.html")):
            raise TestFailure("the killed viewer's folder went before the next viewer started")

        sweeper, sweeper_folder = start_viewer()
        wait_until("the killed viewer's folder to go", lambda: not os.path.exists(killed_folder), timeout=30)
        for folder in (live_folder, sweeper_folder):
            if not os.path.isfile(os.path.join(folder, "index.html")):
                raise TestFailure(f"a live viewer's folder lost its book: {folder}")
        for folder in (lookalike, other):
            if read(os.path.join(folder, "keep.txt")) != b"keep":
                raise TestFailure(f"a folder that is no viewer's was touched: {folder}")
        if live.process.poll() is not None or sweeper.process.poll() is not None:
            raise TestFailure("a live viewer ended")
    finally:
        for viewer in started:
            if viewer is not case.viewer:
                viewer.close()


def stale_folders_in_relative_tmpdir(case):
    """With a relative TMPDIR a killed viewer's folder is still removed by the next viewer, which works
    inside its own folder by then: the base is taken from the folder the viewers start in."""
    book = case.make_book({"index.html": colour_page(RED, marker="first")})
    start = os.path.join(case.workdir, "start")
    shared = os.path.join(start, "rel-tmp")
    os.makedirs(shared)
    case.screen = Screen()
    killed = Viewer(case.screen, book, workdir=case.workdir, tmpdir="rel-tmp", cwd=start)
    case.viewer = killed
    killed_folder = killed.private_folder()
    wait_until("the book in the first viewer's folder",
               lambda: os.path.isfile(os.path.join(killed_folder, "index.html")), timeout=15)
    end_process_group(killed.process, signal.SIGKILL)
    killed.close()
    if not os.path.isfile(os.path.join(killed_folder, "index.html")):
        raise TestFailure("the killed viewer's folder went before the next viewer started")

    case.viewer = Viewer(case.screen, book, workdir=case.workdir, tmpdir="rel-tmp", cwd=start)
    case.expect_page(RED, "the next viewer's page")
    wait_until("the killed viewer's folder to go", lambda: not os.path.exists(killed_folder), timeout=30)
    own = case.viewer.private_folder()
    if not os.path.isfile(os.path.join(own, "index.html")):
        raise TestFailure(f"the live viewer's folder lost its book: {own}")
    if os.path.exists(os.path.join(own, "rel-tmp")):
        raise TestFailure("the relative TMPDIR was taken inside the viewer's own folder")


def planted_in_use_marker(case):
    """A book that stores the in-use marker's name in two letter cases, the later one linked over the
    earlier as on a case-insensitive system, cannot keep its folder from being removed once its
    viewer is killed. Zipped by Info-ZIP in the order given, so the marker's own spelling comes first."""
    source = os.path.join(case.workdir, "planted")
    os.makedirs(source)
    files = {"index.html": colour_page(RED), "KESTRA.CFG": f"[Window]\r\nCaption={CAPTION}\r\n",
             ".vellumark-in-use": "planted", ".VELLUMARK-IN-USE": "planted"}
    names = list(files)
    for name, text in files.items():
        with open(os.path.join(source, name), "w") as f:
            f.write(text)
    archive = os.path.join(case.workdir, "planted.zip")
    subprocess.run(["zip", "-9", "-D", "-q", archive, *names], cwd=source, check=True)
    book = os.path.join(case.workdir, "planted-book")
    with open(book, "wb") as out:
        for part in (case.args.viewer, archive):
            with open(part, "rb") as f:
                shutil.copyfileobj(f, out)
    os.chmod(book, 0o755)
    shared = os.path.join(case.workdir, "shared-tmp")
    os.makedirs(shared)
    case.screen = Screen()
    killed = Viewer(case.screen, book, workdir=case.workdir, tmpdir=shared)
    case.viewer = killed
    killed_folder = os.path.join(shared, wait_until("the first viewer's folder", lambda: os.listdir(shared),
                                                     timeout=15)[0])
    case.expect_page(RED, "the first viewer's page")
    planted = os.path.join(killed_folder, ".vellumark-in-use")
    wait_until("the later spelling linked over the earlier", lambda: os.path.islink(planted), timeout=15)
    end_process_group(killed.process, signal.SIGKILL)
    killed.close()
    case.viewer = Viewer(case.screen, book, workdir=case.workdir, tmpdir=shared)
    case.expect_page(RED, "the next viewer's page")
    wait_until("the killed viewer's folder to go", lambda: not os.path.exists(killed_folder), timeout=30)


class SilentServer:
    """A loopback HTTP address that accepts connections and never answers: a picture from it never
    finishes, so the page that shows it never finishes loading. Closed (and every connection with
    it) when the case ends."""

    def __init__(self):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.bind(("127.0.0.1", 0))
        self.listener.listen(16)
        self.listener.settimeout(0.5)
        self.port = self.listener.getsockname()[1]
        self.connections = []
        self.stopping = False
        self.thread = threading.Thread(target=self._accept, daemon=True)
        self.thread.start()

    def _accept(self):
        while not self.stopping:
            try:
                connection, _ = self.listener.accept()
                self.connections.append(connection)
            except OSError:
                pass

    def picture(self):
        return f"<img src='http://127.0.0.1:{self.port}/never.gif' width=1 height=1>"

    def close(self):
        self.stopping = True
        self.thread.join(timeout=5)
        for connection in self.connections:
            connection.close()
        self.listener.close()


def with_picture(page, picture):
    return page.replace("</body>", picture + "</body>")


def protected_page_while_a_slow_page_loads(case):
    """A page still loading (its picture never comes) is left for a protected page: the slow page's
    load ends only now, and must not put the protected page back before it is read."""
    server = SilentServer()
    try:
        book = case.make_book({
            "index.html": with_picture(colour_page(RED, link="secret.html", marker="slow"), server.picture()),
            "secret.html": colour_page(BLUE, marker="secret words"),
        }, "--encrypt", "secret.html")
        viewer = case.start(book)
        case.expect_page(RED, "the slow first page")
        wait_until("the picture asked for", lambda: server.connections, timeout=10)
        viewer.click(*case.page_point())
        case.expect_page(BLUE, "the protected page, readable, after the slow page's load was cancelled")
        secret = os.path.join(viewer.private_folder(), "secret.html")
        stored = stored_bytes(case, book, "secret.html")
        wait_until("the protected page stored again", lambda: read(secret) == stored, timeout=10)
    finally:
        server.close()


def slow_page_put_back_once_parsed(case):
    """A readable page goes back on disk once parsed, without waiting for a picture that never comes."""
    server = SilentServer()
    try:
        book = case.make_book({
            "index.html": with_picture(colour_page(RED, marker="slow words"), server.picture()),
        }, "--encrypt", "index.html")
        stored = stored_bytes(case, book, "index.html")
        viewer = case.start(book)
        case.expect_page(RED, "the slow page, readable")
        index = os.path.join(viewer.private_folder(), "index.html")
        wait_until("the slow page stored again while its picture still loads", lambda: read(index) == stored,
                   timeout=10)
        if not server.connections or server.stopping:
            raise TestFailure("the picture was never asked for")
    finally:
        server.close()


def page_password_asked_on_every_visit(case):
    """A page with a password comment asks for it in a box of its own; the page shows behind the
    right answer, goes back to its stored bytes, and asks again (and opens again) on the next visit."""
    # Page lines end with carriage returns: a line feed alone does not end one.
    locked = colour_page(BLUE, marker="locked words").replace(
        "<body", "\r\n<!--PASSWORD=\"opensesame\" PAGE=\"e2e\"-->\r\n<body", 1)
    book = case.make_book({
        "index.html": colour_page(RED, link="locked.html", marker="open"),
        "locked.html": locked,
    })
    stored = stored_bytes(case, book, "locked.html")
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    page = os.path.join(viewer.private_folder(), "locked.html")
    for visit in ("first", "second"):
        viewer.click(*case.page_point())
        viewer.type_into(viewer.window("Password for this page"), "opensesame")
        confirm = viewer.window("Confirm")
        viewer.screen.xdotool("windowfocus", "--sync", confirm, check=False)
        viewer.screen.xdotool("key", "Escape")  # not saved: the next visit asks again
        case.expect_page(BLUE, f"the locked page on the {visit} visit")
        wait_until("the locked page stored again", lambda: read(page) == stored, timeout=10)
        case.click_button("Back")
        case.expect_page(RED, "the first page again")


def line_feed_page(before, after, password_line):
    """A page written on Linux: line feeds alone, the password comment on a line of its own between
    a top half and a bottom half."""
    return ("<html><head><title>lf</title></head>\n<body style='margin:0'>\n"
            "<div style='height:50vh;background:#%02x%02x%02x'>before</div>\n" % before
            + password_line + "\n"
            + "<div style='height:50vh;background:#%02x%02x%02x'>after</div>\n</body></html>\n" % after)


def line_feed_page_asks(case, encrypt):
    """The page asks its question, and after the right answer shows both halves, whether stored plain or
    encrypted; the password is remembered under the page's own name."""
    page = line_feed_page(GREEN, BLUE, '<!-- PASSWORD="opensesame" PAGE="lfpage" -->')
    options = ("--encrypt", "lf.html") if encrypt else ()
    book = case.make_book({"index.html": colour_page(RED, link="lf.html", marker="open"), "lf.html": page},
                          *options)
    stored = stored_bytes(case, book, "lf.html")
    if encrypt and b"after" in stored:
        raise TestFailure("the book tool stored the page in the clear")
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    viewer.click(*case.page_point())
    viewer.type_into(viewer.window("Password for this page"), "opensesame")
    confirm = viewer.window("Confirm")
    viewer.screen.xdotool("windowfocus", "--sync", confirm, check=False)
    viewer.screen.xdotool("key", "Return")  # saved
    x, y, w, h = case.main_window()
    top = y + 49
    viewer.wait_for_colour(x + w // 2, top + (h - 49) // 4, GREEN, "the top half, before the comment")
    viewer.wait_for_colour(x + w // 2, top + 3 * (h - 49) // 4, BLUE, "the bottom half, after the comment")
    store = os.path.join(viewer.home, "config", "vellumark", "zorvatel.pwf")
    saved = read(store)
    if b"[lfpage]" not in saved:
        raise TestFailure(f"the password was not remembered under the page's name: {saved!r}")


def line_feed_plain_page_asks(case):
    line_feed_page_asks(case, encrypt=False)


def line_feed_encrypted_page_asks(case):
    line_feed_page_asks(case, encrypt=True)


WHITE = (255, 255, 255)


def history_passes_the_page_hooks(case):
    """Back and Forward into a page with a password load it from its file through the page hooks:
    the answer given now decides what shows, never what the view kept from an earlier visit."""
    locked = colour_page(BLUE, marker="locked words").replace(
        "<body", "\r\n<!--PASSWORD=\"opensesame\" PAGE=\"e2e\"-->\r\n<body", 1)
    book = case.make_book({
        "index.html": colour_page(RED, link="locked.html", marker="open"),
        "locked.html": locked,
    })
    viewer = case.start(book)
    case.expect_page(RED, "the first page")

    def answer(password):
        prompt = viewer.window("Password for this page")
        if password is None:
            viewer.screen.xdotool("windowfocus", "--sync", prompt, check=False)
            viewer.screen.xdotool("key", "Escape")
            return
        viewer.type_into(prompt, password)
        if password != "opensesame":
            return  # a wrong answer is not offered for saving
        confirm = viewer.window("Confirm")
        viewer.screen.xdotool("windowfocus", "--sync", confirm, check=False)
        viewer.screen.xdotool("key", "Escape")  # not saved: every visit asks

    def key(keys):
        viewer.screen.xdotool("windowfocus", "--sync", viewer.window(CAPTION), check=False)
        viewer.screen.xdotool("key", keys)

    viewer.click(*case.page_point())
    answer("opensesame")
    case.expect_page(BLUE, "the locked page, opened")
    case.click_button("Back")
    case.expect_page(RED, "the first page after Back")
    case.click_button("Forward")
    answer(None)
    # The page stops at its password comment with "Invalid Password": no coloured body.
    case.expect_page(WHITE, "the locked page refused after Forward and a cancelled question")
    key("alt+Left")
    case.expect_page(RED, "the first page after Alt+Left")
    key("alt+Right")
    answer("opensesame")
    case.expect_page(BLUE, "the locked page opened after Alt+Right and the right password")
    key("ctrl+b")
    case.expect_page(RED, "the first page after Ctrl+B")
    key("ctrl+f")
    answer("wrong")
    case.expect_page(WHITE, "the locked page refused after Ctrl+F and a wrong password")


def jump_inside_a_frame(case):
    """A jump to a fragment of the document a frame shows scrolls the frame. The view does not say
    which frame a navigation is for, so the jump passes the page hooks (another frame's link could
    be loading the page afresh): the page in the frame goes back to its stored bytes all the same."""
    framed = colour_page(GREEN, link="#end", marker="framed words").replace(
        "</body>", "<div id='end' style='height:100vh;background:#%02x%02x%02x'></div></body>" % YELLOW)
    book = case.make_book({
        "index.html": "<html><body style='margin:0'><iframe src='framed.html' "
                      "style='border:0;width:100vw;height:100vh'></iframe></body></html>\n",
        "framed.html": framed,
    }, "--encrypt", "framed.html")
    stored = stored_bytes(case, book, "framed.html")
    viewer = case.start(book)
    case.expect_page(GREEN, "the framed page")
    page = os.path.join(viewer.private_folder(), "framed.html")
    wait_until("the framed page stored again", lambda: read(page) == stored, timeout=10)
    viewer.click(*case.page_point())
    case.expect_page(YELLOW, "the end of the framed page, after the jump")
    wait_until("the framed page stored again after the jump", lambda: read(page) == stored,
               timeout=READABLE_BOUND)


def framed_secret_book(case, target):
    """A frameset: contents.html on the left, whose link leads to a place in secret.html with
    `target`; secret.html, a page with a password comment, on the right."""
    secret = colour_page(BLUE, marker="secret words").replace(
        "<body", "\r\n<!--PASSWORD=\"opensesame\" PAGE=\"frames\"-->\r\n<body", 1).replace(
        "</body>", "<div id='end' style='height:100vh;background:#%02x%02x%02x'></div></body>" % BLUE)
    contents = ("<html><body style='margin:0;background:#%02x%02x%02x'>" % GREEN
                + f"<a href='secret.html#end' target='{target}' style='display:block;width:100%;height:100vh'>"
                "to the secret</a></body></html>\n")
    return case.make_book({
        "index.html": "<html><frameset cols='50%,50%'><frame src='contents.html' name='left'>"
                      "<frame src='secret.html' name='right'></frameset></html>\n",
        "contents.html": contents,
        "secret.html": secret,
    }, name=f"frames-{target.strip('_')}")


def cancel_password(case):
    prompt = case.viewer.window("Password for this page")
    case.screen.xdotool("windowfocus", "--sync", prompt, check=False)
    case.screen.xdotool("key", "Escape")
    wait_until("the password question to close",
               lambda: not case.screen.visible_windows("Password for this page"), timeout=10)


def password_asked_from_every_frame(case):
    """A page with a password asks on every load, from whichever frame: a link in one frame to a
    place in the page another frame shows (into its own frame, or the whole window) loads the page
    afresh, and asks again; cancelled, the page shows nothing past its password comment."""
    for target, spot in (("_self", "left"), ("_top", "right")):
        book = framed_secret_book(case, target)
        viewer = case.start(book)
        cancel_password(case)
        x, y, w, h = case.main_window()
        left = (x + w // 4, y + 49 + (h - 49) // 2)
        right = (x + 3 * w // 4, y + 49 + (h - 49) // 2)
        viewer.wait_for_colour(*left, GREEN, "the contents on the left")
        viewer.wait_for_colour(*right, WHITE, "the secret page refused on the right")
        viewer.click(*left)
        try:
            cancel_password(case)
        except TestFailure:
            raise TestFailure(f"a link (target {target}) to a place in the secret page asked nothing; "
                              f"the page shows {case.screen.pixel(*left)} on the left") from None
        where = left if spot == "left" else right
        viewer.wait_for_colour(*where, WHITE, f"the secret page refused again (target {target})")
        deadline = time.monotonic() + 1.5
        while time.monotonic() < deadline:
            for point in (left, right):
                if close_to(case.screen.pixel(*point), BLUE):
                    raise TestFailure(f"the secret page's text showed after a cancelled question (target {target})")
            time.sleep(0.1)
        case.viewer.close()
        case.screen.close()
        case.viewer = case.screen = None


def question_takes_input_while_a_large_page_loads(case):
    """A frameset whose left frame is a page of many megabytes and whose right frame asks for a
    password: the question opens while the large page is still being read, and takes the reader's
    keys and clicks like any other."""
    # Short lines make the page's reading take a while, so the right frame's question comes then;
    # inside a comment they cost the view nothing to show.
    large = ("<html><body style='margin:0;background:#%02x%02x%02x'>\r\n<!--\r\n" % GREEN
             + "filler\r\n" * 1_500_000 + "-->\r\n</body></html>\r\n")
    secret = colour_page(BLUE, marker="secret words").replace(
        "<body", "\r\n<!--PASSWORD=\"opensesame\" PAGE=\"large\"-->\r\n<body", 1)
    book = case.make_book({
        "index.html": "<html><frameset cols='50%,50%'><frame src='large.html'><frame src='secret.html'>"
                      "</frameset></html>\n",
        "large.html": large,
        "secret.html": secret,
    })
    viewer = case.start(book)
    prompt = viewer.window("Password for this page")
    viewer.type_into(prompt, "opensesame")
    try:
        confirm = viewer.window("Confirm")
    except TestFailure:
        raise TestFailure("the password question took no keys") from None
    viewer.screen.xdotool("windowfocus", "--sync", confirm, check=False)
    viewer.screen.xdotool("key", "Escape")
    x, y, w, h = case.main_window()
    viewer.wait_for_colour(x + 3 * w // 4, y + 49 + (h - 49) // 2, BLUE, "the secret page on the right", timeout=60)
    viewer.wait_for_colour(x + w // 4, y + 49 + (h - 49) // 2, GREEN, "the large page on the left", timeout=60)


# How long a decrypted page may stay readable on disk whatever it does, with room for a busy machine.
READABLE_BOUND = 5.0


class ReadableWatch:
    """Watches pages of the private folder from a thread of its own, every few milliseconds: for
    each page, when its file was first seen other than its stored bytes and when it was seen back.
    The longest time a page stayed readable is what the case reports."""

    def __init__(self, folder, stored):
        self.folder, self.stored = folder, stored
        self.readable_since = {}
        self.readable_for = {}
        self.stopping = False
        self.thread = threading.Thread(target=self._watch, daemon=True)
        self.thread.start()

    def _watch(self):
        while not self.stopping:
            now = time.monotonic()
            for name, stored in self.stored.items():
                try:
                    readable = read(os.path.join(self.folder, name)) != stored
                except OSError:
                    continue
                if readable and name not in self.readable_since:
                    self.readable_since[name] = now
                    self.readable_for.pop(name, None)
                elif not readable and name in self.readable_since:
                    self.readable_for[name] = now - self.readable_since.pop(name)
            time.sleep(0.005)

    def stop(self):
        self.stopping = True
        self.thread.join()

    def expect_all_put_back(self, what):
        """Some page was made readable, and every page is back to its stored bytes within the bound
        of being made readable."""
        wait_until(f"{what}: a page made readable",
                   lambda: self.readable_for or self.readable_since or
                   os.path.exists(os.path.join(self.folder, "$.$")), timeout=20, interval=0.01)
        deadline = time.monotonic() + READABLE_BOUND
        while time.monotonic() < deadline or self.readable_since:
            overdue = {name: round(time.monotonic() - since, 2) for name, since in self.readable_since.items()
                       if time.monotonic() - since > READABLE_BOUND}
            if overdue:
                raise TestFailure(f"{what}: pages still readable on disk after (s): {overdue}")
            time.sleep(0.05)
        for name, stored in self.stored.items():
            if read(os.path.join(self.folder, name)) != stored:
                raise TestFailure(f"{what}: {name} is not back to its stored bytes")
        longest = max(self.readable_for.values(), default=0.0)
        print(f"{what}: longest time readable on disk {longest * 1000:.0f} ms "
              f"({len(self.readable_for)} page visits seen)")


def frames_removed_before_parsed(case):
    """A page's script puts protected pages in frames and removes or re-targets each after a few
    milliseconds: the frames never report their documents, and the pages still go back on disk."""
    delays = (0, 1, 2, 4, 8, 16)
    pages = {f"secret{n}.html": colour_page(BLUE, marker=f"secret words {n}") for n in range(2 * len(delays))}
    # Small frames in a corner, away from the point where the page's colour is read.
    frame = ("function frame(src) { var f = document.createElement('iframe'); f.src = src;"
             " f.style.cssText = 'width:8px;height:8px;border:0'; document.body.appendChild(f); return f; }")
    script = frame + "".join(
        f"setTimeout(function () {{ var f = frame('secret{2 * n}.html');"
        f" setTimeout(function () {{ f.remove(); }}, {delay}); }}, {20 * n});"
        f"setTimeout(function () {{ var g = frame('secret{2 * n + 1}.html');"
        f" setTimeout(function () {{ g.src = 'plain.html'; }}, {delay}); }}, {20 * n + 10});"
        for n, delay in enumerate(delays))
    book = case.make_book({
        "index.html": colour_page(RED, marker="frames come and go").replace(
            "</body>", f"<script>{script}</script></body>"),
        "plain.html": colour_page(GREEN, marker="plain"),
        **pages,
    }, "--encrypt", "secret*.html")
    stored = {name: stored_bytes(case, book, name) for name in pages}
    viewer = case.start(book)
    watch = ReadableWatch(viewer.private_folder(), stored)
    try:
        case.expect_page(RED, "the first page")
        watch.expect_all_put_back("frames removed or sent elsewhere")
    finally:
        watch.stop()


def reloading_frames_keep_no_page_readable(case):
    """Twelve frames reload one protected page every 25 ms for ten seconds: each visit comes before
    the last one was read, yet the page goes back on disk within its time of being first made
    readable, again and again, never staying readable without a break."""
    frames = "".join(f"<iframe id='f{n}' src='secret.html' style='width:8px;height:8px;border:0'></iframe>"
                     for n in range(12))
    script = ("var started = Date.now(); var timer = setInterval(function () {"
              " for (var n = 0; n < 12; n++) { document.getElementById('f' + n).src = 'secret.html?' + Date.now(); }"
              " if (Date.now() - started > 10000) { clearInterval(timer);"
              f" document.body.style.background = '#%02x%02x%02x'; }} }}, 25);" % GREEN)
    book = case.make_book({
        "index.html": colour_page(RED, marker="reloading frames").replace(
            "</body>", f"{frames}<script>{script}</script></body>"),
        "secret.html": colour_page(BLUE, marker="secret words"),
    }, "--encrypt", "secret.html")
    stored = stored_bytes(case, book, "secret.html")
    viewer = case.start(book)
    page = os.path.join(viewer.private_folder(), "secret.html")
    case.expect_page(RED, "the page of reloading frames")
    # Looked at without pause: a page put back is made readable again by the next visit within
    # milliseconds.
    readable_since, longest, breaks = None, 0.0, 0
    deadline = time.monotonic() + 9.0
    while time.monotonic() < deadline:
        try:
            readable = read(page) != stored
        except OSError:
            continue
        now = time.monotonic()
        if readable and readable_since is None:
            readable_since = now
        elif not readable and readable_since is not None:
            longest, readable_since, breaks = max(longest, now - readable_since), None, breaks + 1
        if readable_since is not None and now - readable_since > READABLE_BOUND:
            raise TestFailure(f"the page stayed readable on disk for over {READABLE_BOUND} s without a break")
    print(f"reloading frames: {breaks} breaks, longest time readable {longest * 1000:.0f} ms")
    case.expect_page(GREEN, "the end of the reloads")
    wait_until("the page back to its stored bytes", lambda: read(page) == stored, timeout=10)


def logo_of_many_frames(case):
    """A logo of a few kilobytes holding 200,000 one-pixel frames is refused from its headers: the
    window and its first page show at once, and Exit ends the viewer at once."""
    screen = b"GIF89a" + struct.pack("<HHBBB", 1, 1, 0, 0, 0)
    frame = b"\x21\xf9\x04\x00\x01\x00\x00\x00" + b"\x2c" + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\x00"
    logo = screen + frame * 200000 + b";"
    book = case.make_book({"index.html": colour_page(RED), "logo.gif": logo}, "--set", "Logo.Gif=logo.gif")
    viewer = case.start(book)
    # Decoding the frames held the window back for a minute and a half; refused, they hold nothing.
    wait_until("the first page beside a logo of 200,000 frames",
               lambda: close_to(case.screen.pixel(*case.page_point()), RED), timeout=60)
    case.click_button("Exit")
    if viewer.wait_for_exit(timeout=10) != 0:
        raise TestFailure(f"the viewer ended badly:\n{viewer.output()}")


def busy_page_put_back(case):
    """A protected page whose script never returns keeps the browser from reporting anything about
    it; its file goes back on disk all the same."""
    busy = colour_page(BLUE, marker="busy words").replace("</body>", "<script>for (;;) {}</script></body>")
    book = case.make_book({"index.html": busy}, "--encrypt", "index.html")
    stored = {"index.html": stored_bytes(case, book, "index.html")}
    viewer = case.start(book)
    watch = ReadableWatch(viewer.private_folder(), stored)
    try:
        watch.expect_all_put_back("a page whose script never returns")
    finally:
        watch.stop()


def large_protected_page_shows_whole(case):
    """A protected page of some megabytes is read whole before its file goes back: what it says last
    (a yellow cover over everything) shows."""
    filler = "".join(f"<p>line {n} of filler words for a large page</p>\n" for n in range(100000))
    large = colour_page(BLUE, marker="large words").replace(
        "</body>", f"<div style='display:none'>{filler}</div>"
                   "<div style='position:fixed;left:0;top:0;width:100%;height:100%;background:#ffff00'></div></body>")
    book = case.make_book({"index.html": large}, "--encrypt", "index.html")
    stored = {"index.html": stored_bytes(case, book, "index.html")}
    viewer = case.start(book)
    watch = ReadableWatch(viewer.private_folder(), stored)
    try:
        case.expect_page(YELLOW, "the end of the large page")
        watch.expect_all_put_back("a large page")
    finally:
        watch.stop()


def still_shows(case, colour, what, settle=1.5):
    """The page keeps `colour` for `settle` seconds (a change would come within that time)."""
    time.sleep(settle)
    x, y = case.page_point()
    if not close_to(case.screen.pixel(x, y), colour):
        raise TestFailure(f"{what}: the page shows {case.screen.pixel(x, y)} instead of {colour}")


def history_ends(case):
    book = case.make_book({
        "index.html": colour_page(RED, link="second.html", marker="one"),
        "second.html": colour_page(GREEN, marker="two"),
    })
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    case.click_button("Back")
    still_shows(case, RED, "Back on the first page")
    viewer.click(*case.page_point())
    case.expect_page(GREEN, "the second page after a click")
    case.click_button("Forward")
    still_shows(case, GREEN, "Forward on the last page")
    case.click_button("Back")
    case.expect_page(RED, "the first page after Back")


def two_link_page(top, bottom):
    """A page of two bands, each half the page area: `top` and `bottom` are (link, colour)."""
    bands = "".join(f"<a href='{link}' style='display:block;height:50vh;background:{'#%02x%02x%02x' % colour}'></a>"
                    for link, colour in (top, bottom))
    return f"<html><body style='margin:0'>{bands}</body></html>\n"


def links_after_a_missing_file(case):
    """After the box that tells a link's file is missing, the page stays as it was, and every link,
    Back and Forward work as before."""
    book = case.make_book({
        "index.html": two_link_page(("missing.htm", YELLOW), ("second.html", RED)),
        # Escaped Windows-1252 letters name no file of this book either.
        "second.html": two_link_page(("caf%E9.htm", GREEN), ("index.html", BLUE)),
    })
    viewer = case.start(book)

    def halves():
        x, y, w, h = case.main_window()
        top = y + 49
        return (x + w // 2, top + (h - 49) // 4), (x + w // 2, top + 3 * (h - 49) // 4)

    def expect_halves(top_colour, bottom_colour, what, timeout=20.0):
        (tx, ty), (bx, by) = halves()
        viewer.wait_for_colour(tx, ty, top_colour, f"{what}, top half", timeout=timeout)
        viewer.wait_for_colour(bx, by, bottom_colour, f"{what}, bottom half", timeout=timeout)

    def follow_missing_link(top_colour, bottom_colour, what):
        viewer.click(*halves()[0])
        box = viewer.window("Error")
        viewer.screen.xdotool("windowfocus", "--sync", box, check=False)
        viewer.screen.xdotool("key", "Return")
        wait_until("the box to close", lambda: not case.screen.visible_windows("Error"), timeout=10)
        time.sleep(1.5)  # the browser's error page would come within that time
        expect_halves(top_colour, bottom_colour, f"{what}: the page after the box", timeout=0.5)

    expect_halves(YELLOW, RED, "the first page")
    follow_missing_link(YELLOW, RED, "a link to a missing file on the first page")
    viewer.click(*halves()[1])
    expect_halves(GREEN, BLUE, "the second page, through a link after the box")
    follow_missing_link(GREEN, BLUE, "a link to a missing file on the second page")
    for button, colours in (("Back", (YELLOW, RED)), ("Forward", (GREEN, BLUE)), ("Back", (YELLOW, RED))):
        case.click_button(button)
        expect_halves(*colours, f"the page after {button}")
    viewer.click(*halves()[1])
    expect_halves(GREEN, BLUE, "the second page through its link again")


# Window geometry: each runs without a window manager and under openbox (the outer size and place
# include the window manager's frame). The screen is 1280 x 1024. Each place: (KESTRA.CFG settings,
# the outer place and size expected, what that is).
WINDOW_PLACES = {
    "window_centred": (("Window.Width=700", "Window.Height=500"), (290, 262, 700, 500), "a 700 x 500 window centred"),
    "window_fixed_place": ((), (140, 80, 800, 600), "the 800 x 600 window of a wide screen"),
    # Far larger than the screen: the page view once asked for gigabytes and showed nothing.
    "window_bounded": (("Window.Width=100000", "Window.Height=100000"), (0, 0, 1280, 1024),
                       "a window as large as the screen"),
    "window_maximised_fixed": (("Window.Width=1", "Window.Sizeable=0"), (0, 0, 1280, 1024), "the maximised window"),
}


def window_place(settings, expected, what):
    def run(case):
        options = [option for setting in settings for option in ("--set", setting)]
        viewer = case.start(case.make_book({"index.html": colour_page(RED)}, *options))
        case.expect_page(RED, "the first page")
        case.expect_outer(viewer.window(CAPTION), expected, what)
    return run


def window_minus_one(case):
    # The toolkit reads -1 as "keep the current size"; the book asks for no size at all.
    viewer = case.start(case.make_book({"index.html": colour_page(RED)}, "--set", "Window.Width=-1",
                                       "--set", "Window.Height=-1"))
    window = viewer.window(CAPTION)
    # Both sides small: (width, height) <= (8, 8) as tuples would let any height through.
    wait_until("the smallest window", lambda: all(side <= 8 for side in viewer.geometry(window)[2:]),
               timeout=10)


def window_maximised_restores(case):
    # Under a window manager: the reader restores the maximised window with a double click on its
    # title bar, and gets the designed window.
    viewer = case.start(case.make_book({"index.html": colour_page(RED)}, "--set", "Window.Width=1",
                                       "--set", "Window.Height=300"))
    case.expect_page(RED, "the first page")
    window = viewer.window(CAPTION)
    case.expect_outer(window, (0, 0, 1280, 1024), "the maximised window")
    _, top, _, _ = case.screen.geometry(window)
    viewer.screen.xdotool("mousemove", "640", str(max(top // 2, 1)), "click", "--repeat", "2", "--delay", "80", "1")
    case.expect_outer(window, (188, 147, 772, 546), "the restored window at its designed size and place")
    case.expect_page(RED, "the first page in the restored window")


def startup_message_fits_the_screen(case):
    # The bare viewer has no book: its explanation names the program's path and ends with advice,
    # which must stay on the screen, in lines of a readable length, on a wide and a narrow screen.
    for width, height in ((1280, 1024), (640, 480)):
        case.screen = Screen(width, height, window_manager=case.args.window_manager)
        case.viewer = Viewer(case.screen, case.args.viewer, workdir=case.workdir)
        box = case.viewer.window("Error")
        seen = []

        def fits():
            seen.append(case.screen.outer_geometry(box))
            x, y, w, h = seen[-1]
            return x >= 0 and y >= 0 and x + w <= width and y + h <= height and w <= 800
        try:
            wait_until(f"the message box within the {width} x {height} screen", fits, timeout=10)
        except TestFailure as failure:
            raise TestFailure(f"{failure}; last seen at {seen[-1] if seen else None}") from None
        case.screen.xdotool("windowfocus", "--sync", box, check=False)
        case.screen.xdotool("key", "Return")
        # The empty viewer stays, for the reader to open files in.
        case.viewer.window(CAPTION_OF_BARE_VIEWER)
        case.viewer.close()
        case.viewer = None
        case.screen.close()
        case.screen = None


def search_dialog_place(case):
    viewer = case.start(case.make_book({"index.html": colour_page(RED, marker="words")}), accessibility=True)
    case.expect_page(RED, "the first page")
    case.click_button("Search")
    dialog = viewer.window("Search For...")
    # Left is half the screen's width less half the dialog's; top 150.
    case.expect_outer(dialog, (640 - 214, 150, 429, 98), "the search dialog")
    expect_search_rows(case)
    viewer.type_into(dialog, "nowhere to be found")
    box = viewer.window("Information")
    case.screen.xdotool("windowfocus", "--sync", box, check=False)
    case.screen.xdotool("key", "Return")
    wait_until("the box to close", lambda: not case.screen.visible_windows("Information"), timeout=10)


def expect_search_rows(case):
    """Two rows inside the dialog: the find button with the phrase box right of it, then Close with
    the status line right of it, below the phrase box and as wide."""
    def boxes():
        inside = accessible_subtree(case.screen.accessible_tree(), "frame", "Search For...")
        found = {node["role"]: node["box"] for node in inside if node["role"] in ("text", "label")}
        found.update({node["name"]: node["box"] for node in inside if node["role"] == "push button"})
        return found if len(found) == 4 else None
    found = wait_until("the search dialog's widgets in the accessibility tree", boxes, timeout=10)
    find, phrase, close, status = found["Find Page Containing"], found["text"], found["Close"], found["label"]
    def middle(box):
        return box[1] + box[3] // 2
    def right(box):
        return box[0] + box[2]
    def bottom(box):
        return box[1] + box[3]
    rules = (
        ("the phrase box beside the find button", abs(middle(phrase) - middle(find)) <= 4),
        ("the phrase box right of the find button", phrase[0] >= right(find)),
        ("Close below the find button, at its left", close[1] >= bottom(find) and close[0] == find[0]),
        ("the status line beside Close", abs(middle(status) - middle(close)) <= 4),
        ("the status line right of Close", status[0] >= right(close)),
        ("the status line below the phrase box", status[1] >= bottom(phrase)),
        ("the status line under the phrase box, as wide", abs(status[0] - phrase[0]) <= 4
         and abs(right(status) - right(phrase)) <= 4),
    )
    broken = [what for what, holds in rules if not holds]
    if broken:
        raise TestFailure(f"the search dialog's rows: not {', '.join(broken)} ({found})")


def open_from_home(case):
    book = case.make_book({"index.html": colour_page(RED)})
    viewer = case.start(book)
    with open(os.path.join(viewer.home, "mine.html"), "w") as f:
        f.write(colour_page(GREEN))
    case.expect_page(RED, "the first page")
    case.click_button("Open")
    # A bare name typed into the dialog's location box is taken from the folder it shows.
    dialog = viewer.window("Select a file")
    time.sleep(1)  # the chooser takes keys only once it has read its folder
    viewer.screen.xdotool("windowfocus", "--sync", dialog, check=False)
    viewer.screen.xdotool("key", "ctrl+l")
    time.sleep(0.5)
    viewer.type_into(dialog, "mine.html")
    case.expect_page(GREEN, "the page opened from the home folder")


def pdf_text(path):
    """The text of a PDF file, read by poppler's pdftotext; None when it is no readable PDF."""
    if shutil.which("pdftotext") is None:
        raise TestFailure("pdftotext is missing (scripts/install-deps.sh installs poppler-utils)")
    result = subprocess.run(["pdftotext", path, "-"], capture_output=True, timeout=20)
    return result.stdout.decode(errors="replace") if result.returncode == 0 else None


def print_to_home(case):
    book = case.make_book({"index.html": colour_page(RED, marker="printed words")})
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    folder = viewer.private_folder()
    # Print is the sixth item of the page's menu; the keys pass over Back and Forward, greyed on the
    # first page.
    for attempt in range(3):
        viewer.screen.xdotool("mousemove", *map(str, case.page_point()), "click", "3")
        time.sleep(0.5)
        viewer.screen.xdotool("key", *["Down"] * 4, "Return")
        try:
            dialog = wait_until("the print dialog", lambda: (viewer.screen.visible_windows("Print") or [None])[0],
                                timeout=5)
            break
        except TestFailure:
            if attempt == 2:
                raise
    # The only printer here is the file printer: pick it and print.
    viewer.screen.xdotool("windowfocus", "--sync", dialog, check=False)
    viewer.screen.xdotool("key", "Down")
    time.sleep(0.5)
    viewer.screen.xdotool("key", "Return")
    printed = os.path.join(viewer.home, "output.pdf")
    # The file grows while the page is printed: it is whole once it reads as a PDF.
    wait_until("the page printed into the home folder",
               lambda: os.path.isfile(printed) and read(printed).startswith(b"%PDF-") and pdf_text(printed) is not None,
               timeout=20)
    if "printed words" not in pdf_text(printed):
        raise TestFailure(f"the printed PDF does not hold the page's text: {pdf_text(printed)!r}")
    for root, _, files in os.walk(folder):
        if any(name.endswith(".pdf") for name in files):
            raise TestFailure(f"a print went into the private folder {root}")


def solid_png(colour, width=16, height=16):
    """A PNG picture of one colour, made here so the test needs no image tools."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    row = b"\0" + bytes(colour) * width
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(row * height)) + chunk(b"IEND", b""))


def green_png(side):
    """A PNG of `side` x `side` green pixels: a palette picture of one bit a pixel, so even a huge one
    is a small file."""
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))
    row = b"\0" + bytes((side + 7) // 8)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 1, 3, 0, 0, 0))
            + chunk(b"PLTE", bytes(GREEN)) + chunk(b"IDAT", zlib.compress(row * side, 9)) + chunk(b"IEND", b""))


def rle_bitmap(side):
    """A run-length encoded bitmap of `side` x `side` whose data ends at once: a few hundred bytes that
    decode to side x side pixels."""
    palette = bytes(GREEN[::-1]) + b"\0" + b"\0" * 4 * 255
    data = b"\x00\x01"
    offset = 14 + 40 + len(palette)
    return (b"BM" + struct.pack("<IHHI", offset + len(data), 0, 0, offset)
            + struct.pack("<IiiHHIIiiII", 40, side, side, 1, 8, 1, len(data), 0, 0, 256, 0) + palette + data)


def oversized_pictures(case):
    """A logo or button picture whose header promises more pixels than its place could ever need is
    refused before it is decoded: the logo view stays empty, a button picture is reported as an error
    naming it. A small logo is shown, so the place looked at is the logo's."""
    case.screen = Screen(window_manager=case.args.window_manager)

    def run(name, files, *options):
        source = os.path.join(case.workdir, name)
        os.makedirs(source)
        for file_name, content in files.items():
            with open(os.path.join(source, file_name), "wb") as f:
                f.write(content)
        book = os.path.join(case.workdir, name + ".book")
        subprocess.run([case.args.book_tool, "build", source, "-o", book, "--viewer", case.args.viewer,
                        "--set", f"Window.Caption={CAPTION}", *options], check=True, capture_output=True)
        if case.viewer is not None:
            case.viewer.close()
        case.viewer = Viewer(case.screen, book, workdir=case.workdir)
        return case.viewer

    def logo_point():
        x, y, w, _ = case.main_window()
        return x + w - 1 - 67 // 2, y + 49 // 2

    page = colour_page(RED).encode()
    viewer = run("small-logo", {"index.html": page, "logo.png": green_png(64)}, "--set", "Logo.Gif=logo.png")
    case.expect_page(RED, "the page beside a small logo")
    viewer.wait_for_colour(*logo_point(), GREEN, "the small logo")

    viewer = run("huge-logo", {"index.html": page, "logo.png": green_png(20000)}, "--set", "Logo.Gif=logo.png")
    case.expect_page(RED, "the page beside a logo of 20000 x 20000")
    time.sleep(2)
    if close_to(case.screen.pixel(*logo_point()), GREEN):
        raise TestFailure("a logo of 20000 x 20000 pixels was decoded and shown")

    viewer = run("huge-button", {"index.html": page, "back.bmp": rle_bitmap(20000)},
                 "--set", "Buttons.BackFocus=back.bmp")
    error = viewer.window("Error")
    viewer.screen.xdotool("windowfocus", "--sync", error, check=False)
    viewer.screen.xdotool("key", "Return")
    if viewer.process.poll() is not None:
        raise TestFailure("the viewer ended over a button picture it refused")


def references_in_another_case(case):
    # Stored in lower case; the pages name everything as a case-insensitive system let authors do.
    source = os.path.join(case.workdir, "pages", "images")
    os.makedirs(source, exist_ok=True)
    with open(os.path.join(source, "logo.png"), "wb") as f:
        f.write(solid_png(BLUE))
    green = "#%02x%02x%02x" % GREEN
    book = case.make_book({
        "index.html": ("<html><head><link rel='stylesheet' href='STYLES\\Book.CSS'></head><body style='margin:0'>"
                       "<img src='IMAGES/Logo.PNG' style='display:block;width:100%;height:120px'>"
                       "<a href='Chapter.HTML' style='display:block;width:100%;height:100vh'>&nbsp;</a>"
                       "</body></html>\n"),
        "styles/book.css": "@import \"Colours.CSS\";\n",
        "styles/colours.css": f"body {{ background: {green}; }}\n",
        "chapter.html": colour_page(RED, marker="chapter"),
    })
    viewer = case.start(book)
    x, y = case.page_point()
    viewer.wait_for_colour(x, y, GREEN, "the colour its style sheet imports")
    _, top, _, _ = case.main_window()
    viewer.wait_for_colour(x, top + 49 + 60, BLUE, "its picture")
    viewer.click(x, y)
    case.expect_page(RED, "the linked page")


def big_book_links_before_the_rest(case):
    # The first page shows while the rest of a book of some 40 MB is still being written: its link
    # to the book's last page is followed at once, and Exit removes everything, written or not.
    rng = random.Random(21)
    vocabulary = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
                  for _ in range(5000)]
    pages = {"index.html": colour_page(RED, link="zz/last.html", marker="first")}
    for i in range(160):
        pages[f"part{i % 10}/page{i}.html"] = "<p>" + " ".join(rng.choices(vocabulary, k=40000)) + "</p>\n"
    pages["zz/last.html"] = colour_page(GREEN, marker="last")
    book = case.make_book(pages)
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    folder = viewer.private_folder()
    viewer.click(*case.page_point())
    case.expect_page(GREEN, "the book's last page, through the first page's link")
    exit_and_expect_no_folder(case, viewer, folder)


CASES = {f.__name__: f for f in (
    reloading_frames_keep_no_page_readable,
    logo_of_many_frames,
    first_page,
    first_page_order,
    back_forward_home,
    context_menu,
    encrypted_page,
    wrong_password,
    right_password,
    exit_cleans_up,
    stale_folders,
    stale_folders_in_relative_tmpdir,
    planted_in_use_marker,
    protected_page_while_a_slow_page_loads,
    slow_page_put_back_once_parsed,
    page_password_asked_on_every_visit,
    line_feed_plain_page_asks,
    line_feed_encrypted_page_asks,
    history_passes_the_page_hooks,
    jump_inside_a_frame,
    password_asked_from_every_frame,
    question_takes_input_while_a_large_page_loads,
    frames_removed_before_parsed,
    busy_page_put_back,
    large_protected_page_shows_whole,
    history_ends,
    window_minus_one,
    window_maximised_restores,
    search_dialog_place,
    startup_message_fits_the_screen,
    open_from_home,
    print_to_home,
    references_in_another_case,
    oversized_pictures,
    big_book_links_before_the_rest,
    links_after_a_missing_file,
)}

CASES.update({name: window_place(*place) for name, place in WINDOW_PLACES.items()})

if __name__ == "__main__":
    sys.exit(run_one_case(CASES, Case, extra_options=("--window-manager",)))
