#!/usr/bin/env python3
"""End-to-end tests of books as documents: the viewer given a book file (a book program whose
program part must never run, or the archive alone), a locked book, and book files chosen in the
Open dialog or dropped on a window, each opening in a window of its own. Real viewer processes
under one Xvfb sharing one runtime folder. Run one case by name.

    run_document_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--drag-source DRAG_SOURCE]
                        [--window-manager openbox]
"""

import os
import stat
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_instance_e2e import (CAPTION, OPEN_DIALOG_TITLE, OTHER_CAPTION, PASSWORD_TITLE, Case,  # noqa: E402
                              bring_to_front, drop, expect_book_ends_at_once, expect_page_of,
                              expect_second_start_ends_quietly)
from viewer_harness import BLUE, GREEN, RED, TestFailure, colour_page, run_one_case  # noqa: E402

# The program part of a book that must never run: run, it leaves a mark beside itself.
HOSTILE_PROGRAM = "#!/bin/sh\ntouch \"$0.ran\"\nexit 0\n"


def archive_book(case, name, colour, caption, *options, folder=None):
    """The archive alone (--archive) of a one-page book of `colour`, written as `name` in `folder`."""
    source = os.path.join(case.workdir, f"{name}-pages")
    os.makedirs(source)
    with open(os.path.join(source, "index.html"), "w") as f:
        f.write(colour_page(colour, marker=name))
    book = os.path.join(folder or case.workdir, name)
    subprocess.run([case.args.book_tool, "build", source, "-o", book, "--archive", "--set",
                    f"Window.Caption={caption}", *options], check=True, capture_output=True)
    return book


def hostile_book(case, name, colour, caption, *options, folder=None):
    """A book program whose program part is a script that leaves a mark when run, executable."""
    archive = archive_book(case, f"{name}.vmbook", colour, caption, *options)
    book = os.path.join(folder or case.workdir, name)
    with open(book, "wb") as f, open(archive, "rb") as a:
        f.write(HOSTILE_PROGRAM.encode() + a.read())
    os.chmod(book, os.stat(book).st_mode | stat.S_IXUSR)
    return book


def expect_never_ran(book):
    if os.path.exists(book + ".ran"):
        raise TestFailure(f"the program part of {book} was run")


def open_as_document(case, book, *args):
    """`vellumark BOOK ARGS...`: the viewer the build made, given the book file."""
    return case.start(book, *args, book=case.args.viewer)


# ---------------------------------------------------------------------------------------------


def document_program_form(case):
    """A book program given to the viewer opens as the book, its program part never run; given
    again, the one viewer of that book comes forward and the start ends."""
    book = hostile_book(case, "hostile-book", RED, CAPTION)
    first = open_as_document(case, book)
    case.expect_page(RED, "the book's first page, read from the book file")
    folder = os.path.join(first.tmpdir, first.private_folders()[0])
    if not os.path.isfile(os.path.join(folder, "index.html")):
        raise TestFailure(f"the book was not extracted into the viewer's private folder: {os.listdir(folder)}")
    expect_book_ends_at_once(case, open_as_document(case, book), "the book file given again")
    # Started from the viewer's own folder by a relative name, it is the same book.
    again = case.start(os.path.relpath(book, os.getcwd()), book=case.args.viewer)
    expect_book_ends_at_once(case, again, "the book file given again by a relative name")
    expect_never_ran(book)


def document_archive_form(case):
    """The archive alone opens as the book, and a FILE after it is the book's own: handed over to
    the running viewer of that book."""
    book = archive_book(case, "book.vmbook", RED, CAPTION)
    open_as_document(case, book)
    case.expect_page(RED, "the archive's first page")
    second = open_as_document(case, book, os.path.join(case.outside, "green.html"))
    expect_second_start_ends_quietly(case, second)
    case.expect_page(GREEN, "the file handed over to the archive's viewer")


def document_with_password(case):
    """A locked book asks for its viewer password before anything of it shows, read from the file
    as the book would read itself."""
    password = os.path.join(case.workdir, "password")
    with open(password, "w") as f:
        f.write("sesame\n")
    book = hostile_book(case, "locked-book", RED, CAPTION, "--password-file", password)
    start = open_as_document(case, book)
    prompt = case.window_titled(PASSWORD_TITLE)
    if case.windows():
        raise TestFailure("the book's window showed before its password was given")
    case.screen.xdotool("windowfocus", "--sync", prompt, check=False)
    case.screen.xdotool("type", "--delay", "20", "sesame")
    case.screen.xdotool("key", "Return")
    case.expect_page(RED, "the locked book's first page once its password was given")
    if start.process.poll() is not None:
        raise TestFailure(f"the viewer ended:\n{start.output()}")
    expect_never_ran(book)


def document_open_and_drop(case):
    """A book file chosen in Open, or dropped, opens in a window of its own; the window it was
    chosen in keeps its page."""
    case.start()
    case.expect_page(RED, "the first book's page")
    other = archive_book(case, "other.vmbook", BLUE, OTHER_CAPTION, folder=case.outside)
    case.click_button("Open")
    dialog = case.window_titled(OPEN_DIALOG_TITLE)
    time.sleep(1)  # the chooser takes keys only once it has read its folder
    case.screen.xdotool("windowfocus", "--sync", dialog, check=False)
    case.screen.xdotool("key", "ctrl+l")
    time.sleep(0.5)
    case.screen.xdotool("type", "--delay", "20", other)
    case.screen.xdotool("key", "Return")
    expect_page_of(case, OTHER_CAPTION, BLUE, "the book chosen in Open, in a window of its own")
    # The new window may stand over the first one: the reader switches back to it.
    bring_to_front(case, CAPTION)
    case.expect_page(RED, "the first book keeping its page")

    third_caption = "Dropped Book"
    dropped = hostile_book(case, "dropped-book", GREEN, third_caption, folder=case.outside)
    drop(case, ["dropped-book"], case.page_point())
    expect_page_of(case, third_caption, GREEN, "the dropped book, in a window of its own")
    bring_to_front(case, CAPTION)
    case.expect_page(RED, "the first book keeping its page after the drop")
    if len(case.screen.visible_windows(OTHER_CAPTION)) != 1:
        raise TestFailure("the book opened from Open should still have one window")
    expect_never_ran(dropped)


CASES = {f.__name__: f for f in (document_program_form, document_archive_form, document_with_password,
                                 document_open_and_drop)}


if __name__ == "__main__":
    sys.exit(run_one_case(CASES, Case, extra_options=("--drag-source", "--window-manager")))
