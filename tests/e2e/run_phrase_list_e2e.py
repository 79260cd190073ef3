#!/usr/bin/env python3
"""End-to-end tests of the list of every page holding a phrase: Ctrl+Shift+F, the phrase, Enter,
and the pages it lists opened from the keyboard and the mouse, a password page among them, a
listing stopped and replaced, and a viewer closed while a listing runs. Run one case by name.

    run_phrase_list_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--window-manager openbox]

The count line under the list is read as the desktop's assistive technologies read it; the pages
from screenshots.
"""

import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import Case  # noqa: E402
from run_reader_e2e import focus_main_window, phrase_page, press  # noqa: E402
from viewer_harness import (BLUE, GREEN, RED, YELLOW, TestFailure, close_to, colour_page, open_page_menu,  # noqa: E402
                            run_one_case, wait_until)

LIST_CAPTION = "Pages Holding a Phrase"
COUNT_LINE = re.compile(r"^(Searching\.\.\. |Stopped: |No page |\d+ pages? hold)")


class PhraseListCase(Case):
    """A case whose screen carries an accessibility bus, so the count line can be read."""

    def start(self, book, *viewer_args, accessibility=True, env=None):
        return super().start(book, *viewer_args, accessibility=accessibility, env=env)

    def open_list(self):
        """Ctrl+Shift+F with the page in front; the list's window, with the keyboard in its phrase box."""
        focus_main_window(self)
        press(self, "ctrl+shift+f")
        window = self.viewer.window(LIST_CAPTION)
        # Without a window manager nobody hands a new window the keyboard: the test does.
        if self.screen.window_manager is None:
            self.screen.xdotool("windowfocus", "--sync", window, check=False)
        return window

    def count_line(self):
        for node in self.screen.accessible_tree():
            if node["role"] == "label" and COUNT_LINE.match(node["name"]):
                return node["name"]
        return ""

    def expect_count(self, pattern, what, timeout=20):
        seen = []

        def matches():
            seen.append(self.count_line())
            return re.fullmatch(pattern, seen[-1]) is not None
        try:
            wait_until(f"{what}: the count line {pattern!r}", matches, timeout=timeout)
        except TestFailure as failure:
            raise TestFailure(f"{failure}; last seen {seen[-1] if seen else None!r}") from None
        return seen[-1]

    def uncovered_column(self, window):
        """(x, top, bottom) of a column of the page area that the list's window leaves in sight."""
        mx, my, mw, mh = self.main_window()
        dx, _, dw, _ = self.screen.outer_geometry(window)
        left_gap, right_gap = (mx, dx), (dx + dw, mx + mw)
        start, end = max(left_gap, right_gap, key=lambda gap: gap[1] - gap[0])
        if end - start < 20:
            raise TestFailure("the list's window covers the whole width of the page")
        return (start + end) // 2, my + 49, my + mh

    def colours_in_sight(self, window):
        x, top, bottom = self.uncovered_column(window)
        width, _, rgb = self.screen.screenshot()
        return [tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]) for y in range(top + 5, bottom - 5, 20)]

    def expect_shown(self, window, present, absent, what):
        """The page in sight shows every colour of `present` and none of `absent`."""
        def shows():
            colours = self.colours_in_sight(window)
            return (all(any(close_to(c, p) for c in colours) for p in present)
                    and not any(close_to(c, a) for c in colours for a in absent))
        wait_until(what, shows, timeout=20)

    def type_phrase(self, phrase):
        self.screen.xdotool("key", "ctrl+a")
        self.screen.xdotool("type", "--delay", "20", phrase)
        press(self, "Return")


def list_window_shown(case):
    return bool(case.screen.visible_windows(LIST_CAPTION))


def keys_open_the_pages(case):
    """Ctrl+Shift+F, the phrase, Enter lists the pages (HTML first, each letter case); Enter opens the
    first scrolled to the phrase, Down and Enter the next; a click opens a row too; Escape closes
    the window and Ctrl+Shift+F brings it back with its list."""
    phrase = "lighthouse keeper"
    book = case.make_book({
        "index.html": colour_page(YELLOW, marker="start"),
        "a.html": phrase_page((RED, GREEN, RED), phrase),
        "b.html": phrase_page((BLUE, GREEN, BLUE), "The Lighthouse Keeper"),
        "c.html": colour_page(RED, marker="nothing here"),
        "notes.txt": f"Notes on the {phrase}.\n",
    })
    case.start(book)
    case.expect_page(YELLOW, "the first page")
    window = case.open_list()
    case.type_phrase(phrase)
    case.expect_count("3 pages hold this phrase", "the listing's end")
    press(case, "Return")
    case.expect_shown(window, [GREEN, RED], [BLUE, YELLOW], "the first page listed, scrolled to the phrase")
    # Into the list: the first row is selected, Down goes to the second.
    press(case, "Tab", "Down", "Return")
    case.expect_shown(window, [GREEN, BLUE], [RED, YELLOW], "the second page listed, scrolled to the phrase")
    # A click on the first row opens it again.
    x, y, _, _ = case.screen.geometry(window)
    case.viewer.click(x + 60, y + 60)
    case.expect_shown(window, [GREEN, RED], [BLUE, YELLOW], "the first page after a click on its row")
    press(case, "Escape")
    wait_until("the list's window to close", lambda: not list_window_shown(case), timeout=10)
    window = case.open_list()
    case.expect_count("3 pages hold this phrase", "the list kept while closed")
    press(case, "Return")  # the phrase box again: the selected row opens
    case.expect_shown(window, [GREEN, RED], [BLUE, YELLOW], "the selected row after the window came back")


def menu_item_opens_the_list(case):
    """The page menu's Find in All Pages opens the list with the keyboard in its phrase box."""
    case.start(case.make_book({"index.html": colour_page(YELLOW, marker="start"),
                               "a.html": phrase_page((RED, GREEN, RED), "tide tables")}))
    case.expect_page(YELLOW, "the first page")
    x, y = case.page_point()
    open_page_menu(case.screen, x, y, YELLOW)
    # The sixteenth item; the keys pass over Back and Forward, greyed on the first page.
    press(case, *["Down"] * 14, "Return")
    window = case.viewer.window(LIST_CAPTION)
    if case.screen.window_manager is None:
        case.screen.xdotool("windowfocus", "--sync", window, check=False)
    case.type_phrase("tide tables")
    case.expect_count("1 page holds this phrase", "the listing's end")
    press(case, "Return")
    case.expect_shown(window, [GREEN, RED], [YELLOW], "the page listed, scrolled to the phrase")


def password_page_in_the_list(case):
    """A page that asks for a password is listed and asks as usual when opened (from the keyboard and
    by a double click, which opens it once); an encrypted page is searched as stored, so it is not
    listed."""
    phrase = "hidden harbour"
    # Found by its title: what it shows only after the password is not searched.
    locked = phrase_page((BLUE, GREEN, BLUE), phrase).replace(
        "<html>", "<html><head><title>The hidden harbour</title></head>", 1).replace(
        "<body", "\r\n<!--PASSWORD=\"opensesame\" PAGE=\"e2e\"-->\r\n<body", 1)
    book = case.make_book({
        "index.html": colour_page(YELLOW, marker="start"),
        "locked.html": locked,
        "secret.html": phrase_page((RED, GREEN, RED), phrase),
    }, "--encrypt", "secret.html")
    viewer = case.start(book)
    case.expect_page(YELLOW, "the first page")
    window = case.open_list()
    case.type_phrase(phrase)
    case.expect_count("1 page holds this phrase", "the listing's end")

    def answer_password():
        viewer.type_into(viewer.window("Password for this page"), "opensesame")
        confirm = viewer.window("Confirm")
        case.screen.xdotool("windowfocus", "--sync", confirm, check=False)
        press(case, "Escape")  # not saved: the next opening asks again
        case.expect_shown(window, [GREEN, BLUE], [RED, YELLOW], "the password page, scrolled to the phrase")

    press(case, "Return")
    answer_password()
    # A double click on the row opens the page once: one question, not two.
    x, y, _, _ = case.screen.geometry(window)
    case.screen.xdotool("mousemove", str(x + 60), str(y + 60), "sleep", "0.1", "click", "--repeat", "2",
                        "--delay", "80", "1")
    answer_password()
    time.sleep(1.5)
    if case.screen.visible_windows("Password for this page"):
        raise TestFailure("a double click opened the page twice")


def search_as_typed(case):
    """The phrase is listed as it is typed, without Enter, the page whose title holds it first; Down
    and Enter open the top row; typing a new phrase replaces the rows."""
    titled = phrase_page((BLUE, GREEN, BLUE), "tide tables").replace(
        "<html>", "<html><head><title>Tide tables</title></head>", 1)
    book = case.make_book({
        "index.html": colour_page(YELLOW, marker="start"),
        "a.html": phrase_page((RED, GREEN, RED), "the tide tables"),
        "b.html": titled,
        "c.html": phrase_page((RED, BLUE, RED), "harbour lights"),
    })
    case.start(book)
    case.expect_page(YELLOW, "the first page")
    window = case.open_list()
    case.screen.xdotool("type", "--delay", "40", "tide tables")
    case.expect_count("2 pages hold this phrase", "the phrase listed as typed")
    press(case, "Down", "Return")
    case.expect_shown(window, [GREEN, BLUE], [RED, YELLOW], "the top row (its title holds the phrase)")
    # Ctrl+Shift+F in the list's window takes the keyboard back to the phrase; a new phrase typed
    # replaces the rows.
    if case.screen.window_manager is None:
        case.screen.xdotool("windowfocus", "--sync", window, check=False)
    press(case, "ctrl+shift+f")
    case.screen.xdotool("type", "--delay", "40", "harbour")
    case.expect_count("1 page holds this phrase", "the new phrase listed as typed")
    press(case, "Return")
    case.expect_shown(window, [BLUE, RED], [GREEN, YELLOW], "the page of the new phrase")


def opens_at_the_main_text(case):
    """A row opens its page at the first match in the page's main text, not at one in the
    navigation above it."""
    hx = {c: "#%02x%02x%02x" % c for c in (RED, GREEN, BLUE)}
    page = (f"<html><body style='margin:0'>"
            f"<div class='related' style='height:100vh;background:{hx[RED]}'>lighthouse keeper</div>"
            f"<div role='main'><div style='height:300vh;background:{hx[BLUE]}'></div>"
            f"<div style='height:100vh;background:{hx[GREEN]}'><p style='margin:0'>the lighthouse keeper</p></div>"
            f"<div style='height:300vh;background:{hx[BLUE]}'></div></div></body></html>\n")
    case.start(case.make_book({"index.html": colour_page(YELLOW, marker="start"), "a.html": page}))
    case.expect_page(YELLOW, "the first page")
    window = case.open_list()
    case.type_phrase("lighthouse keeper")
    case.expect_count("1 page holds this phrase", "the listing's end")
    press(case, "Return")
    case.expect_shown(window, [GREEN], [RED, YELLOW], "the page at the match in its main text")


def stop_button(case, window):
    """The middle of the Stop button, at the window's bottom right."""
    x, y, w, h = case.screen.geometry(window)
    return x + w - 40, y + h - 22


def stop_and_replace(case):
    """Stop ends a listing and keeps what it found; a new phrase replaces the list; the viewer closed
    while a listing runs ends at once and leaves nothing behind."""
    pages = {"index.html": colour_page(YELLOW, marker="start"),
             "first.html": phrase_page((RED, GREEN, RED), "anchor chain")}
    # Each entry is long enough that the listing takes a while, however fast the machine: a stop
    # must land while it runs.
    filler = "A line of the log that says nothing. " * 1600
    for i in range(4000):
        pages[f"log/entry{i:04}.txt"] = f"Entry {i}: {filler}the anchor chain held.\n"
    book = case.make_book(pages)
    viewer = case.start(book)
    case.expect_page(YELLOW, "the first page")
    window = case.open_list()
    stop = stop_button(case, window)
    # The last letter, Enter and the click in one xdotool: no pause between the phrase's end and
    # Enter in which the list would start on its own, before Enter (which then starts nothing new).
    case.screen.xdotool("type", "--delay", "20", "anchor chai")
    case.screen.xdotool("key", "n", "Return", "mousemove", str(stop[0]), str(stop[1]), "click", "1")
    stopped = case.expect_count(r"Stopped: \d+ pages? found", "the listing stopped")
    found = int(stopped.split()[1])
    if found >= 4001:
        raise TestFailure(f"the listing went to its end: {stopped!r}")
    time.sleep(1)
    if case.count_line() != stopped:
        raise TestFailure(f"rows came after the stop: {case.count_line()!r}")
    # The rows found stay and open.
    if found > 0:
        case.screen.xdotool("windowfocus", "--sync", window, check=False)
        press(case, "Return")
        case.expect_shown(window, [GREEN, RED], [YELLOW], "the first row of the stopped listing")
        case.screen.xdotool("windowfocus", "--sync", window, check=False)
    # A new phrase replaces the list while the old one still runs.
    case.type_phrase("anchor")
    case.type_phrase("entry 42:")
    case.expect_count("1 page holds this phrase", "the replacing listing's end")
    # Closed while a listing runs: the viewer ends promptly and removes its folder.
    folder = viewer.private_folder()
    case.type_phrase("held")
    started = time.monotonic()
    case.click_button("Exit")
    viewer.wait_for_exit(timeout=10)
    if os.path.exists(folder):
        raise TestFailure("the private folder outlived the viewer")
    print(f"ended {time.monotonic() - started:.2f} s after the request")


CASES = {f.__name__: f for f in (
    keys_open_the_pages,
    menu_item_opens_the_list,
    password_page_in_the_list,
    stop_and_replace,
    search_as_typed,
    opens_at_the_main_text,
)}


if __name__ == "__main__":
    sys.exit(run_one_case(CASES, PhraseListCase, extra_options=("--window-manager",)))
