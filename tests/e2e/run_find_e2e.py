#!/usr/bin/env python3
"""End-to-end tests of the find bar (find in the page shown): "/" and the menu item open it, typing
finds as typed, Enter and Shift+Enter go to the next and the previous match with "N of M" shown,
Escape closes it and gives the keyboard back to the page; frames, and a book that forbids selecting
its text. Run one case by name.

    run_find_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--window-manager openbox]

The match line is read as the desktop's assistive technologies read it; the page from screenshots.
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import Case  # noqa: E402
from run_reader_e2e import focus_main_window, hex_colour, page_area, press, shows_somewhere  # noqa: E402
from viewer_harness import (BLUE, GREEN, RED, YELLOW, TestFailure, close_to, open_page_menu,  # noqa: E402
                            run_one_case, wait_until)

MATCH_LINE = re.compile(r"^(\d+ of \d+|No matches)$")
WORD = "lighthouse"


def banded_page(bands):
    """A long page of screen-high bands, each (colour, text) from top to bottom."""
    divs = "".join(f"<div style='height:100vh;background:{hex_colour(colour)}'><p style='margin:0'>{text}</p></div>"
                   for colour, text in bands)
    return f"<html><body style='margin:0'>{divs}</body></html>\n"


# Three matches, each in a band of its own colour, with plain yellow screens between them.
THREE_MATCHES = banded_page([(YELLOW, "start"), (YELLOW, ""), (GREEN, f"the {WORD} one"), (YELLOW, ""),
                             (YELLOW, ""), (BLUE, f"the {WORD.upper()} two"), (YELLOW, ""), (YELLOW, ""),
                             (RED, f"the {WORD} three"), (YELLOW, ""), (YELLOW, "")])


class FindCase(Case):
    """A case whose screen carries an accessibility bus, so the find bar can be read."""

    def start(self, book, *viewer_args, accessibility=True, env=None):
        return super().start(book, *viewer_args, accessibility=accessibility, env=env)

    def bar_shown(self):
        return any(node["role"] == "label" and node["name"] == "Find:" and "showing" in node["states"]
                   for node in self.screen.accessible_tree())

    def match_line(self):
        for node in self.screen.accessible_tree():
            if node["role"] == "label" and MATCH_LINE.match(node["name"]) and "showing" in node["states"]:
                return node["name"]
        return ""

    def expect_match_line(self, text, what):
        seen = []

        def shown():
            seen.append(self.match_line())
            return seen[-1] == text
        try:
            wait_until(f"{what}: the find bar's line {text!r}", shown, timeout=20)
        except TestFailure as failure:
            raise TestFailure(f"{failure}; last seen {seen[-1] if seen else None!r}") from None

    def expect_only(self, colour, what):
        """The page area shows `colour` and none of the other match colours."""
        others = [c for c in (GREEN, BLUE, RED) if c != colour]
        wait_until(what, lambda: shows_somewhere(self, colour) and not any(shows_somewhere(self, c) for c in others),
                   timeout=20)


def find_bar_keys(case):
    """"/" in the page opens the bar with the keyboard in it; the word typed is found as typed;
    Enter and Shift+Enter go round the matches with "N of M"; Escape closes the bar and the page
    has the keyboard again."""
    case.start(case.make_book({"index.html": THREE_MATCHES}))
    case.expect_page(YELLOW, "the first page")
    focus_main_window(case)
    press(case, "slash")
    wait_until("the find bar to open", case.bar_shown, timeout=20)
    case.screen.xdotool("type", "--delay", "60", WORD)
    case.expect_match_line("1 of 3", "the word typed")
    case.expect_only(GREEN, "the first match in sight")
    for keys, line, colour in ((["Return"], "2 of 3", BLUE), (["Return"], "3 of 3", RED),
                               (["Return"], "1 of 3", GREEN), (["shift+Return"], "3 of 3", RED),
                               (["shift+Return"], "2 of 3", BLUE)):
        press(case, *keys)
        case.expect_match_line(line, f"after {keys[0]}")
        case.expect_only(colour, f"the match after {keys[0]}")
    # A word the page lacks says so.
    case.screen.xdotool("type", "--delay", "60", "zzz")
    case.expect_match_line("No matches", "a word the page lacks")
    press(case, "Escape")
    wait_until("the find bar to close", lambda: not case.bar_shown(), timeout=20)
    # The keyboard is the page's again: Home and End scroll it.
    press(case, "End")
    case.expect_page(YELLOW, "the page's end after End")
    press(case, "Home")
    x, top, _ = page_area(case)
    case.viewer.wait_for_colour(x, top + 30, YELLOW, "the page's top after Home")
    # Ctrl+F is still Forward: it opens no find bar.
    press(case, "ctrl+f")
    time.sleep(1)
    if case.bar_shown():
        raise TestFailure("Ctrl+F opened the find bar")


def find_bar_menu_item(case):
    """The page menu's "Find in Page..." opens the bar; a bar opened again finds its text again; "/"
    typed into a text field of the page is the field's."""
    field = ("<input id='box' style='position:fixed;top:10px;left:10px;width:300px;height:40px;"
             "font-size:24px'>")
    case.start(case.make_book({"index.html": THREE_MATCHES.replace("<body style='margin:0'>",
                                                                   "<body style='margin:0'>" + field)}))
    case.expect_page(YELLOW, "the first page")
    x, y = case.page_point()
    open_page_menu(case.screen, x, y, YELLOW)
    press(case, *["Down"] * 15, "Return")
    wait_until("the find bar to open from the menu", case.bar_shown, timeout=20)
    case.screen.xdotool("type", "--delay", "60", WORD)
    case.expect_match_line("1 of 3", "the word typed")
    case.expect_only(GREEN, "the first match in sight")
    press(case, "Escape")
    wait_until("the find bar to close", lambda: not case.bar_shown(), timeout=20)
    # "/" in the page's text field types a slash; the bar stays closed.
    mx, _, _, _ = case.main_window()
    _, top, _ = page_area(case)
    case.viewer.click(mx + 60, top + 30)
    press(case, "a", "slash", "b")
    time.sleep(1.5)
    if case.bar_shown():
        raise TestFailure('"/" typed into a text field opened the find bar')
    # Opened again, the bar finds its text again.
    open_page_menu(case.screen, x, y, case.screen.pixel(x, y))
    press(case, *["Down"] * 15, "Return")
    wait_until("the find bar to open again", case.bar_shown, timeout=20)
    case.expect_match_line("1 of 3", "the text left in the bar, found again")


def find_in_frames(case):
    """The find bar finds in the frames of a frameset, and scrolls the frame to the match."""
    frameset = ("<html><frameset cols='30%,70%'><frame src='left.html' name='left'>"
                "<frame src='right.html' name='right'></frameset></html>\n")
    right = banded_page([(YELLOW, "top"), (YELLOW, ""), (YELLOW, ""), (GREEN, f"a {WORD} in a frame"),
                         (YELLOW, ""), (YELLOW, "")])
    case.start(case.make_book({"index.html": frameset, "left.html": banded_page([(YELLOW, "contents")]),
                               "right.html": right}))
    case.expect_page(YELLOW, "the frameset")
    focus_main_window(case)
    case.viewer.click(*case.page_point())
    press(case, "slash")
    wait_until("the find bar to open", case.bar_shown, timeout=20)
    case.screen.xdotool("type", "--delay", "60", WORD)
    case.expect_match_line("1 of 1", "the word in the frame")
    wait_until("the frame scrolled to the match", lambda: shows_somewhere(case, GREEN), timeout=20)


def primary_selection(case):
    return case.screen.run("xclip", "-o", "-selection", "primary", check=False)


def find_without_selection(case):
    """A book that forbids selecting its text: the bar still finds and marks, and nothing of the page
    becomes selectable or copyable."""
    case.start(case.make_book({"index.html": THREE_MATCHES}, "--set", "Security.Select=0"))
    case.expect_page(YELLOW, "the first page")
    subprocess.run(["xclip", "-selection", "primary", "-i"], input="before", text=True, env=case.screen.env(),
                   timeout=20, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["xclip", "-selection", "clipboard", "-i"], input="before", text=True, env=case.screen.env(),
                   timeout=20, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    focus_main_window(case)
    press(case, "slash")
    wait_until("the find bar to open", case.bar_shown, timeout=20)
    case.screen.xdotool("type", "--delay", "60", WORD)
    case.expect_match_line("1 of 3", "the word typed")
    case.expect_only(GREEN, "the first match in sight")
    press(case, "Return")
    case.expect_match_line("2 of 3", "after Enter")
    case.expect_only(BLUE, "the second match")
    # A copy, from the bar or from the page, puts nothing of the page on the clipboard.
    press(case, "ctrl+c")
    press(case, "Escape")
    wait_until("the find bar to close", lambda: not case.bar_shown(), timeout=20)
    press(case, "ctrl+c")
    time.sleep(1)
    held = case.screen.run("xclip", "-o", "-selection", "clipboard", check=False)
    if WORD in held.lower() or "start" in held:
        raise TestFailure(f"the clipboard holds the book's text: {held!r}")


CASES = {f.__name__: f for f in (
    find_bar_keys,
    find_bar_menu_item,
    find_in_frames,
    find_without_selection,
)}


if __name__ == "__main__":
    sys.exit(run_one_case(CASES, FindCase, extra_options=("--window-manager",)))
