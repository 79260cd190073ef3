#!/usr/bin/env python3
"""End-to-end tests of what a book's author sets in KESTRA.CFG, seen in the real window: hidden
buttons and their menu items, captions, a button picture, the logo, a window of fixed size, a book
that forbids selecting its text, a page password the reader chose to save, and the letters of the
book's text pages. Run one case by name.

    run_settings_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--window-manager openbox]

Buttons and menu items are read as the desktop's assistive technologies read them (the
accessibility tree of the real widgets), pictures from screenshots, the clipboard with xclip.
"""

import os
import shutil
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import CAPTION, Case  # noqa: E402
from viewer_harness import (BLUE, GREEN, RED, BUTTON_LEFT, TestFailure,  # noqa: E402
                            close_to, colour_page, run_one_case, wait_until)

MAGENTA, CYAN = (255, 0, 255), (0, 255, 255)
BUTTONS = ("Back", "Forward", "Open", "Home", "Search", "Exit")
MENU_ITEMS = ("Back", "Forward", "Open", "Home", "Search", "Print", "Select All", "Copy to Clipboard",
              "Stop Sound", "Zoom In", "Zoom Out", "Actual Size", "About", "Exit", "Full Screen",
              "Find in All Pages...", "Find in Page...", "Add Bookmark", "Bookmarks...", "History...")
# Greyed on a book's first page, with nothing to go back or forward to.
NOWHERE_TO_GO = {"Back", "Forward"}


def find_bar_rows(tree):
    """The rows of an accessible_tree() that belong to the find bar: its "Find:" label's siblings
    and everything below them."""
    for row, node in enumerate(tree):
        if node["role"] == "label" and node["name"] == "Find:":
            first = last = row
            while first > 0 and tree[first - 1]["depth"] >= node["depth"]:
                first -= 1
            while last + 1 < len(tree) and tree[last + 1]["depth"] >= node["depth"]:
                last += 1
            return set(range(first, last + 1))
    return set()


class SettingsCase(Case):
    """A case whose screen carries an accessibility bus, so the viewer's widgets can be read."""

    def start(self, book, *viewer_args, accessibility=True):
        return super().start(book, *viewer_args, accessibility=accessibility)

    def widgets(self, role):
        """{name: states} of the viewer's widgets of `role` ("push button", "menu item")."""
        return {node["name"]: set(node["states"]) for node in self.screen.accessible_tree() if node["role"] == role}

    def toolbar(self):
        """{caption: shown} of the toolbar's buttons, once all six are published (the find bar's own
        buttons left out)."""
        def published():
            tree = self.screen.accessible_tree()
            find_bar = find_bar_rows(tree)
            buttons = {node["name"]: set(node["states"]) for row, node in enumerate(tree)
                       if node["role"] == "push button" and row not in find_bar}
            return len(buttons) >= 6 and buttons
        buttons = wait_until("the toolbar's six buttons in the accessibility tree", published)
        return {name: "showing" in states for name, states in buttons.items()}

    def page_menu(self):
        """{caption: enabled} of the items of the page area's menu, opened with a right click and
        closed again."""
        x, y = self.page_point()
        self.screen.xdotool("mousemove", str(x), str(y))
        items = None
        for attempt in range(3):
            time.sleep(0.5)
            self.screen.xdotool("click", "3")
            try:
                items = wait_until("the page area's menu in the accessibility tree",
                                   lambda: self.shown_menu_items(), timeout=5)
                break
            except TestFailure:
                if attempt == 2:
                    raise
        self.screen.xdotool("key", "Escape")
        wait_until("the menu to close", lambda: not self.shown_menu_items(), timeout=5)
        return {name: "sensitive" in states for name, states in items.items()}

    def shown_menu_items(self):
        items = {name: states for name, states in self.widgets("menu item").items() if "showing" in states}
        return items if len(items) >= len(MENU_ITEMS) else None


def expect_equal(seen, expected, what):
    if seen != expected:
        raise TestFailure(f"{what}: expected {expected}, seen {seen}")


def simple_book(case, *options, pages=None):
    return case.make_book(pages or {"index.html": colour_page(RED, marker="words to copy")}, *options)


def bmp(colour, width=20, height=20, corner=(255, 255, 255)):
    """A 24-bit Windows bitmap of one colour. Its bottom-left pixel, the colour the button makes
    see-through, is `corner`."""
    row_size = (width * 3 + 3) & ~3
    rows = []
    for y in range(height):  # stored bottom row first
        pixels = [corner if (y == 0 and x == 0) else colour for x in range(width)]
        row = b"".join(bytes((b, g, r)) for r, g, b in pixels)
        rows.append(row + b"\0" * (row_size - len(row)))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    return header + info + data


def gif(case, colour, width=48, height=36):
    """A GIF picture of one colour, made by ImageMagick (which takes the screenshots too)."""
    path = os.path.join(case.workdir, "picture.gif")
    subprocess.run(["convert", "-size", f"{width}x{height}", "xc:#%02x%02x%02x" % colour, path], check=True)
    with open(path, "rb") as f:
        return f.read()


def colour_in(case, box, colour):
    """How many pixels of `box` (x, y, width, height on the screen) show `colour`."""
    left, top, width, height = box
    screen_width, _, rgb = case.screen.screenshot()
    count = 0
    for y in range(top, top + height):
        for x in range(left, left + width):
            at = (y * screen_width + x) * 3
            count += close_to(tuple(rgb[at:at + 3]), colour)
    return count


# ---------------------------------------------------------------------------------------------


def hidden_buttons(case):
    """A button hidden by its own key leaves its place empty and disables its menu item; the others
    stay shown and enabled (Back and Forward as far as there is somewhere to go)."""
    case.start(simple_book(case, "--set", "Buttons.Back=0", "--set", "Buttons.Search=0",
                           "--set", "Buttons.Exit=0"))
    case.expect_page(RED, "the first page")
    hidden = {"Back", "Search", "Exit"}
    expect_equal(case.toolbar(), {name: name not in hidden for name in BUTTONS}, "the toolbar's shown buttons")
    expect_equal(case.page_menu(), {name: name not in hidden | NOWHERE_TO_GO for name in MENU_ITEMS},
                 "the menu's enabled items")


def hidden_toolbar(case):
    """The whole toolbar hidden hides every button and disables no menu item; the page takes the
    window."""
    case.start(simple_book(case, "--set", "Buttons.Visible=0"))
    x, y, w, _ = case.main_window()
    case.viewer.wait_for_colour(x + w // 2, y + 10, RED, "the page where the toolbar was")
    expect_equal(case.toolbar(), {name: False for name in BUTTONS}, "the toolbar's shown buttons")
    expect_equal(case.page_menu(), {name: name not in NOWHERE_TO_GO for name in MENU_ITEMS},
                 "the menu's enabled items")


def captions(case):
    """Captions of buttons and of menu items are the book's own; a long one is cut to 255
    characters."""
    long_caption = "L" * 300
    case.start(simple_book(case, "--set", "Buttons.BackText=Zurück", "--set", f"Buttons.HomeText={long_caption}",
                           "--set", "Buttons.PrintText=Drucken", "--set", "Menu.ForwardText=Vorwärts",
                           "--set", "Menu.SelectText=Alles", "--set", "Menu.AboutText=Über dieses Buch"))
    case.expect_page(RED, "the first page")
    expect_equal(set(case.toolbar()), {"Zurück", "Forward", "Open", "L" * 255, "Search", "Exit"},
                 "the toolbar's captions")
    expect_equal(set(case.page_menu()), {"Back", "Vorwärts", "Open", "Home", "Search", "Print", "Alles",
                                         "Copy to Clipboard", "Stop Sound", "Zoom In", "Zoom Out", "Actual Size",
                                         "Über dieses Buch", "Exit", "Full Screen", "Find in All Pages...",
                                         "Find in Page...", "Add Bookmark", "Bookmarks...", "History..."},
                 "the menu's captions")


def button_picture(case):
    """A button's picture from the book replaces the built-in one, found by its file name alone at
    the book's root."""
    case.start(simple_book(case, "--set", "Buttons.HomeNoFocus=pictures\\home.bmp",
                           "--set", "Buttons.HomeFocus=home-focus.bmp", pages={
                               "index.html": colour_page(RED),
                               "home.bmp": bmp(MAGENTA),
                               "home-focus.bmp": bmp(CYAN),
                           }))
    case.expect_page(RED, "the first page")
    x, y, _, _ = case.main_window()
    home = (x + BUTTON_LEFT["Home"], y + 4, 50, 40)
    back = (x + BUTTON_LEFT["Back"], y + 4, 50, 40)
    # 20 x 20 less the see-through corner, give or take the edges of the picture's scaling.
    wait_until("the book's picture on the Home button", lambda: colour_in(case, home, MAGENTA) >= 300, timeout=10)
    if colour_in(case, back, MAGENTA) or colour_in(case, home, CYAN):
        raise TestFailure("the picture shows where it was not asked for")


def logo(case):
    """The book's logo picture shows at the right end of the toolbar."""
    case.start(simple_book(case, "--set", "Logo.Gif=ours.gif", pages={
        "index.html": colour_page(RED),
        "ours.gif": gif(case, MAGENTA),
    }))
    case.expect_page(RED, "the first page")
    x, y, w, _ = case.main_window()
    wait_until("the book's logo at the right end of the toolbar",
               lambda: colour_in(case, (x + w - 67, y + 1, 67, 47), MAGENTA) >= 48 * 36 // 2, timeout=10)


def not_sizeable(case):
    """Sizeable=0: the window manager offers neither resizing nor maximising, and refuses both when
    asked; the Exit button still ends the viewer."""
    viewer = case.start(simple_book(case, "--set", "Window.Sizeable=0", "--set", "Window.Width=700",
                                    "--set", "Window.Height=500"))
    case.expect_page(RED, "the first page")
    window = viewer.window(CAPTION)
    case.expect_outer(window, (290, 262, 700, 500), "the fixed window, centred")
    before = case.screen.geometry(window)
    allowed = case.screen.run("xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS")
    for action in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_MAXIMIZE_VERT"):
        if action in allowed:
            raise TestFailure(f"the window manager offers {action} on a window of fixed size: {allowed.strip()}")
    x, y, w, h = before
    left, right, top, bottom = case.screen.frame_extents(window)
    attempts = (
        ("a double click on the title bar", lambda: case.screen.xdotool(
            "mousemove", str(x + w // 2), str(y - max(top, 2) // 2), "sleep", "0.2", "click", "--repeat", "2",
            "--delay", "80", "1")),
        ("the frame's corner dragged", lambda: case.screen.xdotool(
            "mousemove", str(x + w + right - 1), str(y + h + bottom - 1), "sleep", "0.2", "mousedown", "1",
            "mousemove_relative", "--", "60", "60", "sleep", "0.2", "mousemove_relative", "--", "100", "100",
            "sleep", "0.2", "mouseup", "1")),
    )
    for what, attempt in attempts:
        attempt()
        time.sleep(1.5)  # a resize or maximise comes within that time
        expect_equal(case.screen.geometry(window), before, f"the window's place and size after {what}")
    case.click_button("Exit")
    expect_equal(viewer.wait_for_exit(), 0, "the viewer's exit status after Exit")


class Clipboard:
    """The desktop's clipboard, first holding `text` from an xclip that serves it until another
    program takes the clipboard over."""

    def __init__(self, screen, text):
        if shutil.which("xclip") is None:
            raise TestFailure("xclip is missing (scripts/install-deps.sh installs it)")
        self.screen = screen
        self.owner = subprocess.Popen(["xclip", "-quiet", "-selection", "clipboard"], env=screen.env(),
                                      stdin=subprocess.PIPE, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.owner.stdin.write(text.encode())
        self.owner.stdin.close()
        wait_until("the clipboard to hold the first text", lambda: self.text() == text, timeout=10)

    def text(self):
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.screen.env(),
                                capture_output=True, timeout=10)
        return result.stdout.decode(errors="replace") if result.returncode == 0 else None

    def close(self):
        if self.owner.poll() is None:
            self.owner.kill()
        self.owner.wait()


def copy_page_text(case, selection_allowed):
    options = () if selection_allowed else ("--set", "Security.Select=0")
    viewer = case.start(simple_book(case, *options))
    case.expect_page(RED, "the first page")
    clipboard = Clipboard(case.screen, "the reader's own text")
    try:
        window = viewer.window(CAPTION)
        case.screen.xdotool("windowfocus", "--sync", window, check=False)
        case.screen.xdotool("key", "--delay", "100", "ctrl+a", "ctrl+c")
        if selection_allowed:
            wait_until("the page's text in the clipboard", lambda: "words to copy" in (clipboard.text() or ""))
        else:
            time.sleep(1.5)  # a copy comes within that time
            expect_equal(clipboard.text(), "the reader's own text", "the clipboard after Ctrl+A and Ctrl+C")
        menu = case.page_menu()
        expect_equal((menu["Select All"], menu["Copy to Clipboard"]), (selection_allowed, selection_allowed),
                     "Select All and Copy to Clipboard enabled")
    finally:
        clipboard.close()


def no_selection(case):
    """Select=0: the menu's Select All and Copy are disabled, and Ctrl+A, Ctrl+C leave the reader's
    clipboard as it was."""
    copy_page_text(case, selection_allowed=False)


def selection_allowed(case):
    """Without Select=0 the same keys copy the page's text: the clipboard is read for real."""
    copy_page_text(case, selection_allowed=True)


def page_password_saved(case):
    """A page password the reader saves (Yes) is not asked for on the next visit, and the store
    holds no clear text of it."""
    locked = colour_page(BLUE, marker="locked words").replace(
        "<body", "\r\n<!--PASSWORD=\"opensesame\" PAGE=\"e2e\"-->\r\n<body", 1)
    viewer = case.start(case.make_book({"index.html": colour_page(RED, link="locked.html", marker="open"),
                                        "locked.html": locked}))
    case.expect_page(RED, "the first page")
    viewer.click(*case.page_point())
    viewer.type_into(viewer.window("Password for this page"), "opensesame")
    confirm = viewer.window("Confirm")
    case.screen.xdotool("windowfocus", "--sync", confirm, check=False)
    case.screen.xdotool("key", "Return")  # Yes, the default answer
    case.expect_page(BLUE, "the locked page on the first visit")
    case.click_button("Back")
    case.expect_page(RED, "the first page again")
    viewer.click(*case.page_point())
    case.expect_page(BLUE, "the locked page on the second visit, not asked for")
    if case.screen.visible_windows("Password for this page"):
        raise TestFailure("the saved page password was asked for again")
    store = os.path.join(viewer.home, "config", "vellumark")
    files = [os.path.join(root, name) for root, _, names in os.walk(store) for name in names]
    if not files:
        raise TestFailure(f"nothing saved in {store}")
    for path in files:
        with open(path, "rb") as f:
            if b"opensesame" in f.read():
                raise TestFailure(f"the page password is stored in the clear in {path}")


def text_pages_show_their_letters(case):
    """Text pages name no encoding: one in UTF-8 shows its letters, and so does one written in
    Windows-1252; an HTML page that names none is read as before, whatever text page came first."""
    words = "caf\u00e9 \u20acuro na\u00efve"
    pages = {
        "utf8.txt": words.encode("utf-8") + b"\r\n",
        "windows.txt": words.encode("cp1252") + b"\r\n",
        "windows.html": b"<html><body>" + words.encode("cp1252") + b"</body></html>\n",
    }
    bands = [("utf8.txt", RED), ("windows.txt", GREEN), ("windows.html", BLUE)]
    links = "".join(f"<a href='{name}' style='display:block;height:33vh;background:{'#%02x%02x%02x' % colour}'></a>"
                    for name, colour in bands)
    pages["index.html"] = f"<html><body style='margin:0'>{links}</body></html>\n"
    viewer = case.start(case.make_book(pages), accessibility=False)
    clipboard = Clipboard(case.screen, "the reader's own text")
    try:
        def band_point(index):
            x, y, w, h = case.main_window()
            return x + w // 2, y + 49 + (h - 49) * (2 * index + 1) // 6

        viewer.wait_for_colour(*band_point(0), RED, "the page of links")
        # Each text page after another kind: the HTML page right after the UTF-8 text page, the
        # UTF-8 one again after the Windows one.
        for name in ("utf8.txt", "windows.html", "windows.txt", "utf8.txt"):
            index = [band for band, _ in bands].index(name)
            viewer.click(*band_point(index))
            viewer.wait_for_colour(*band_point(0), (255, 255, 255), f"{name} shown")
            window = viewer.window(CAPTION)

            def copied():
                case.screen.xdotool("windowfocus", "--sync", window, check=False)
                case.screen.xdotool("key", "--delay", "100", "ctrl+a", "ctrl+c")
                return words in (clipboard.text() or "")
            try:
                wait_until(f"the letters of {name} in the clipboard", copied, timeout=15)
            except TestFailure:
                raise TestFailure(f"{name} shows {clipboard.text()!r}, not {words!r}") from None
            case.click_button("Back")
            viewer.wait_for_colour(*band_point(0), RED, "the page of links again")
    finally:
        clipboard.close()


CASES = {f.__name__: f for f in (
    hidden_buttons,
    hidden_toolbar,
    captions,
    button_picture,
    logo,
    not_sizeable,
    no_selection,
    selection_allowed,
    page_password_saved,
    text_pages_show_their_letters,
)}


if __name__ == "__main__":
    sys.exit(run_one_case(CASES, SettingsCase, extra_options=("--window-manager",)))
