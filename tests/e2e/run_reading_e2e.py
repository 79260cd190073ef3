#!/usr/bin/env python3
"""End-to-end tests of long reading: a book that reopens where its reader left it, bookmarks,
the history of this run with Back and Forward greyed at its ends, and two books side by side.
Each run of a book keeps its choices in a state folder that outlives the viewer, as a reader's
does. Run one case by name.

    run_reading_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--window-manager openbox]
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import CAPTION, Case  # noqa: E402
from viewer_harness import (BLUE, GREEN, RED, YELLOW, TestFailure, Viewer, close_to, colour_page,  # noqa: E402
                            open_page_menu, run_one_case, wait_until)

PAGE_PASSWORD_TITLE = "Password for this page"
OTHER_CAPTION = "Other Book"


def hex_colour(colour):
    return "#%02x%02x%02x" % colour


def banded_page(colours, title):
    """A page of bands, each as tall as the page area, from top to bottom."""
    bands = "".join(f"<div style='height:100vh;background:{hex_colour(c)}'></div>" for c in colours)
    return f"<html><head><title>{title}</title></head><body style='margin:0'>{bands}</body></html>\n"


def locked_page(colour, title):
    """A page that asks for its password ("opensesame") each time it is shown."""
    return colour_page(colour, marker=title).replace(
        "<body", "\r\n<!--PASSWORD=\"opensesame\" PAGE=\"e2e\"-->\r\n<body", 1)


class ReadingCase(Case):
    """Every viewer of the case keeps its state in one folder, as one reader's viewers do."""

    def __init__(self, args, workdir):
        super().__init__(args, workdir)
        self.state = os.path.join(workdir, "state")
        self.others = []

    def start(self, book, *viewer_args, accessibility=False, env=None):
        return super().start(book, *viewer_args, accessibility=accessibility, env={"XDG_STATE_HOME": self.state})

    def run_again(self, book, *viewer_args):
        """Ends the viewer and starts `book` again on the same screen, with the same state."""
        self.viewer.close()
        self.viewer = Viewer(self.screen, book, viewer_args, workdir=self.workdir, env={"XDG_STATE_HOME": self.state})
        return self.viewer

    def start_beside(self, book):
        """Starts another viewer of `book` on the same screen; the case ends it."""
        viewer = Viewer(self.screen, book, workdir=self.workdir, env={"XDG_STATE_HOME": self.state})
        self.others.append(viewer)
        return viewer

    def record(self):
        """The lines of the one reading record in the state folder (empty without one)."""
        folder = os.path.join(self.state, "vellumark")
        names = [n for n in os.listdir(folder) if n.startswith("reading-")] if os.path.isdir(folder) else []
        if not names:
            return []
        with open(os.path.join(folder, names[0]), encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def focus(self):
        self.screen.xdotool("windowfocus", "--sync", self.viewer.window(CAPTION), check=False)

    def press(self, *keys):
        self.screen.xdotool("key", "--delay", "60", *keys)

    def menu_item_from_the_end(self, steps_up, page_colour):
        """Opens the page area's menu and runs the item `steps_up` from its end (1: the last)."""
        x, y = self.page_point()
        open_page_menu(self.screen, x, y, page_colour)
        self.press(*["Up"] * steps_up, "Return")

    def answer_page_password(self):
        self.viewer.type_into(self.viewer.window(PAGE_PASSWORD_TITLE), "opensesame")
        confirm = self.viewer.window("Confirm")
        self.screen.xdotool("windowfocus", "--sync", confirm, check=False)
        self.press("Escape")  # not remembered: every visit asks

    def choose_in_list(self, title, *keys):
        window = self.viewer.window(title)
        self.screen.xdotool("windowfocus", "--sync", window, check=False)
        time.sleep(0.3)
        self.press(*keys)

    def close(self, failed):
        for viewer in self.others:
            if failed:
                print("other viewer output:\n" + viewer.output())
            viewer.close()
        super().close(failed)


def two_page_book(case, *options, pages=None):
    return case.make_book(pages or {
        "index.html": colour_page(RED, link="two.html", marker="one"),
        "two.html": banded_page([YELLOW, GREEN, BLUE], "Two"),
    }, *options)


def leave_on_page_two_scrolled(case, book):
    """Runs the book, goes to its second page and scrolls it to its green band."""
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    viewer.click(*case.page_point())
    case.expect_page(YELLOW, "the second page")
    case.focus()
    case.press("Next")
    case.expect_page(GREEN, "the second page's second band after Page Down")
    wait_until("the place kept for the next run",
               lambda: any(line.startswith("last\t") and line.endswith("two.html") and line.split("\t")[1] != "0"
                           for line in case.record()), timeout=15)


def reopens_where_left(case):
    """The book opens at the page and place its reader left; Home goes to the first page; a file
    given on the command line still wins."""
    book = two_page_book(case)
    leave_on_page_two_scrolled(case, book)
    case.run_again(book)
    case.expect_page(GREEN, "the second page, scrolled where it was left")
    case.click_button("Home")
    case.expect_page(RED, "the first page after Home")
    outside = os.path.join(case.workdir, "outside.html")
    with open(outside, "w") as f:
        f.write(colour_page(BLUE, marker="outside"))
    case.run_again(book, outside)
    case.expect_page(BLUE, "the file named on the command line")


def reopen_asks_the_page_password(case):
    """A page with a password left open asks for it again before it shows in the next run."""
    book = case.make_book({
        "index.html": colour_page(RED, link="locked.html", marker="one"),
        "locked.html": locked_page(BLUE, "locked"),
    })
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    viewer.click(*case.page_point())
    case.answer_page_password()
    case.expect_page(BLUE, "the locked page, opened")
    wait_until("the locked page kept as the last read", lambda: any(
        line.startswith("last\t") and line.endswith("locked.html") for line in case.record()), timeout=10)
    viewer = case.run_again(book)
    prompt = viewer.window(PAGE_PASSWORD_TITLE)
    if close_to(case.screen.pixel(*case.page_point()), BLUE):
        raise TestFailure("the locked page showed before its password was asked")
    viewer.type_into(prompt, "opensesame")
    confirm = viewer.window("Confirm")
    case.screen.xdotool("windowfocus", "--sync", confirm, check=False)
    case.press("Escape")
    case.expect_page(BLUE, "the locked page, reopened behind its password")


def first_page_instead(case):
    """A book rebuilt without the page last read opens at its first page without a word, and so
    does a book whose author turned reopening off."""
    book = two_page_book(case)
    leave_on_page_two_scrolled(case, book)
    case.viewer.close()
    os.remove(os.path.join(case.workdir, "pages", "two.html"))
    book = two_page_book(case, pages={"index.html": colour_page(RED, marker="one, rebuilt")})
    case.viewer = Viewer(case.screen, book, workdir=case.workdir, env={"XDG_STATE_HOME": case.state})
    case.expect_page(RED, "the rebuilt book's first page")
    time.sleep(1)
    for title in ("Error", "Information"):
        if case.screen.visible_windows(title):
            raise TestFailure(f"a box titled {title!r} showed for the page the book no longer has")

    book = two_page_book(case, "--set", "HTML.Resume=0")
    leave_on_page_two_scrolled_again = case.run_again(book)
    case.expect_page(RED, "the first page")
    leave_on_page_two_scrolled_again.click(*case.page_point())
    case.expect_page(YELLOW, "the second page")
    time.sleep(1)
    case.run_again(book)
    case.expect_page(RED, "the first page of a book that does not reopen")


def bookmarks(case):
    """Ctrl+D marks the page shown; the Bookmarks window of the next run opens a bookmark (a page
    with a password asks for it) and removes one for good."""
    book = case.make_book({
        "index.html": colour_page(RED, link="two.html", marker="one"),
        "two.html": colour_page(GREEN, link="locked.html", marker="Two"),
        "locked.html": locked_page(BLUE, "Locked"),
    }, "--set", "HTML.Resume=0")
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    viewer.click(*case.page_point())
    case.expect_page(GREEN, "the second page")
    case.focus()
    case.press("ctrl+d")
    viewer.click(*case.page_point())
    case.answer_page_password()
    case.expect_page(BLUE, "the locked page")
    case.focus()
    case.press("ctrl+d")
    wait_until("two bookmarks kept", lambda: [line.split("\t")[1] for line in case.record()
                                              if line.startswith("mark\t")] == ["two.html", "locked.html"],
               timeout=10)

    viewer = case.run_again(book)
    case.expect_page(RED, "the first page of the next run")
    case.menu_item_from_the_end(2, RED)  # Bookmarks...
    case.choose_in_list("Bookmarks", "Down", "Return")
    prompt = viewer.window(PAGE_PASSWORD_TITLE)
    if not prompt:
        raise TestFailure("the locked bookmark opened without its question")
    case.answer_page_password()
    case.expect_page(BLUE, "the locked page from its bookmark")

    # The first bookmark removed: only the locked page's is left, in this run and the next.
    case.menu_item_from_the_end(2, BLUE)
    case.choose_in_list("Bookmarks", "Home", "Delete", "Escape")
    wait_until("the bookmarks window to close", lambda: not case.screen.visible_windows("Bookmarks"), timeout=10)
    wait_until("one bookmark kept", lambda: [line.split("\t")[1] for line in case.record()
                                            if line.startswith("mark\t")] == ["locked.html"], timeout=10)
    case.run_again(book)
    case.expect_page(RED, "the first page of the third run")
    case.menu_item_from_the_end(2, RED)
    case.choose_in_list("Bookmarks", "Return")
    case.answer_page_password()
    case.expect_page(BLUE, "the locked page, the one bookmark left")


def history(case):
    """Back and Forward are greyed (toolbar and menu) when there is nothing to go to; the History
    window lists this run's pages, latest first, and goes to one through the page hooks."""
    book = case.make_book({
        "index.html": colour_page(RED, link="two.html", marker="one"),
        "two.html": colour_page(GREEN, link="locked.html", marker="two"),
        "locked.html": locked_page(BLUE, "locked"),
    })
    viewer = case.start(book, accessibility=True)
    case.expect_page(RED, "the first page")

    def sensitive(role, names):
        def probe():
            seen = {}
            for node in case.screen.accessible_tree():
                if node["role"] == role and node["name"] in names and "showing" in node["states"]:
                    seen[node["name"]] = "sensitive" in node["states"]
            return seen if len(seen) == len(names) else None
        return wait_until(f"the {role}s {names} in the accessibility tree", probe)

    def expect_buttons(back, forward, when):
        expected = {"Back": back, "Forward": forward}
        wait_until(f"Back and Forward {expected} {when}",
                   lambda: sensitive("push button", ["Back", "Forward"]) == expected, timeout=15)

    def expect_menu(back, forward, colour, when):
        x, y = case.page_point()
        open_page_menu(case.screen, x, y, colour)
        seen = sensitive("menu item", ["Back", "Forward"])
        case.press("Escape")
        if seen != {"Back": back, "Forward": forward}:
            raise TestFailure(f"the menu's Back and Forward {when}: {seen}")

    expect_buttons(False, False, "on the first page")
    expect_menu(False, False, RED, "on the first page")
    # Greyed, they do nothing, by key or click.
    case.focus()
    case.press("alt+Left")
    case.click_button("Back")
    time.sleep(1)
    case.expect_page(RED, "the first page still")

    viewer.click(*case.page_point())
    case.expect_page(GREEN, "the second page")
    expect_buttons(True, False, "on the second page")
    viewer.click(*case.page_point())
    case.answer_page_password()
    case.expect_page(BLUE, "the locked page")
    case.click_button("Back")
    case.expect_page(GREEN, "the second page after Back")
    expect_buttons(True, True, "between two pages")
    expect_menu(True, True, GREEN, "between two pages")

    # Latest first: two, locked, two, one. The second row asks for its password again.
    case.menu_item_from_the_end(1, GREEN)  # History...
    case.choose_in_list("History", "Down", "Return")
    case.answer_page_password()
    case.expect_page(BLUE, "the locked page from the history")
    expect_buttons(True, False, "on the page the history went to")
    case.menu_item_from_the_end(1, BLUE)
    case.choose_in_list("History", "End", "Return")
    case.expect_page(RED, "the first page, the history's last row")


def two_books_side_by_side(case):
    """A second book's window opens a step down and right of the first's, within the screen; the
    first keeps its place."""
    first_book = case.make_book({"index.html": colour_page(RED, marker="one")})
    other_book = case.make_book({"index.html": colour_page(BLUE, marker="other")}, "--set",
                                f"Window.Caption={OTHER_CAPTION}", name="other")
    viewer = case.start(first_book)
    case.expect_page(RED, "the first book")
    first_window = viewer.window(CAPTION)
    # A window manager places and decorates the window in steps: its place counts once it holds.
    places = [case.screen.outer_geometry(first_window)]

    def settled():
        time.sleep(1)
        places.append(case.screen.outer_geometry(first_window))
        return places[-1] == places[-2]
    wait_until("the first book's window to settle", settled, timeout=20)
    first_place = places[-1]
    other = case.start_beside(other_book)
    other_window = other.window(OTHER_CAPTION)

    def stepped_aside():
        x, y, w, h = case.screen.outer_geometry(other_window)
        fx, fy = first_place[0], first_place[1]
        return (abs(x - fx - 32) <= 4 and abs(y - fy - 32) <= 4 and x + w <= case.screen.width
                and y + h <= case.screen.height) or (x, y, w, h)

    wait_until(f"the other book's window a step from the first's at {first_place}",
               lambda: stepped_aside() is True, timeout=15)
    time.sleep(1)
    if stepped_aside() is not True:
        raise TestFailure(f"the other book's window moved back: {stepped_aside()}")
    if case.screen.outer_geometry(first_window) != first_place:
        raise TestFailure(f"the first book's window moved: {case.screen.outer_geometry(first_window)}")
    # Both show their own page: the first, brought to the front as a reader would, still shows its
    # page at its top-left corner (below the page's marker text there).
    case.screen.xdotool("windowactivate", "--sync", first_window, check=False)
    x, y, _, _ = case.screen.geometry(first_window)
    other.wait_for_colour(x + 10, y + 49 + 40, RED, "the first book's page at its top-left corner")


CASES = {f.__name__: f for f in (
    reopens_where_left,
    reopen_asks_the_page_password,
    first_page_instead,
    bookmarks,
    history,
    two_books_side_by_side,
)}


if __name__ == "__main__":
    sys.exit(run_one_case(CASES, ReadingCase, extra_options=("--window-manager",)))
