#!/usr/bin/env python3
"""End-to-end tests of what a reader does with the keyboard and the page: keys that reach the page
without a click, the desktop's usual keys, zoom, a find that shows its match, and links that leave
the book. Run one case by name.

    run_reader_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--window-manager openbox]
"""

import http.server
import os
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import CAPTION, Case, read, stored_bytes  # noqa: E402
from viewer_harness import (BLUE, GREEN, RED, YELLOW, TestFailure, Viewer, close_to, colour_page, open_page_menu,  # noqa: E402
                            run_one_case, wait_until)


def hex_colour(colour):
    return "#%02x%02x%02x" % colour


def striped_page(colours, link=None):
    """A page of bands, each as tall as the page area, in the given colours from top to bottom;
    with `link`, the first band is a link to it."""
    bands = [f"<div style='height:100vh;background:{hex_colour(c)}'></div>" for c in colours]
    if link:
        bands[0] = (f"<a href='{link}' style='display:block;height:100vh;"
                    f"background:{hex_colour(colours[0])}'></a>")
    return f"<html><body style='margin:0'>{''.join(bands)}</body></html>\n"


def page_area(case):
    """(x, top, bottom) of the page area of the main window: the middle column, below the toolbar."""
    x, y, w, h = case.main_window()
    return x + w // 2, y + 49, y + h


def focus_main_window(case):
    """The desktop gives the window the keyboard, as it does when the reader switches to it; no
    click lands in the page."""
    window = case.viewer.window(CAPTION)
    if case.screen.window_manager is None:
        case.screen.xdotool("windowfocus", "--sync", window, check=False)
    else:
        case.screen.xdotool("windowactivate", "--sync", window, check=False)


def press(case, *keys):
    case.screen.xdotool("key", "--delay", "50", *keys)


def expect_scrolled(case, keys, colour, what):
    """After `keys`, the middle of the page area shows `colour`."""
    press(case, *keys)
    case.expect_page(colour, what)


def keys_scroll(case, when):
    """End, Home, Page Down and the arrow keys scroll the page."""
    expect_scrolled(case, ["End"], BLUE, f"the page's end after End, {when}")
    expect_scrolled(case, ["Home"], RED, f"the page's top after Home, {when}")
    expect_scrolled(case, ["Next"], GREEN, f"the second band after Page Down, {when}")
    expect_scrolled(case, ["Home"], RED, f"the page's top again, {when}")
    # An arrow moves a few lines: the second band comes up at the bottom of the page area.
    x, _, bottom = page_area(case)
    press(case, "Down", "Down")
    case.viewer.wait_for_colour(x, bottom - 10, GREEN, f"the second band at the bottom after Down, {when}")
    press(case, "Home")
    case.viewer.wait_for_colour(x, bottom - 10, RED, f"the first band at the bottom after Home, {when}")


def keys_reach_the_page(case):
    book = case.make_book({"index.html": striped_page([RED, GREEN, BLUE])})
    case.start(book)
    case.expect_page(RED, "the first page")
    focus_main_window(case)
    keys_scroll(case, "at start")
    # A toolbar button takes the keyboard while it is pressed; the page has it back afterwards.
    # Home loads the first page again at its top: seen from the page's end, the top's colour
    # proves the load has happened, so no key is pressed into a page that is being replaced.
    expect_scrolled(case, ["End"], BLUE, "the page's end before the toolbar's Home")
    case.click_button("Home")
    case.expect_page(RED, "the first page again after the toolbar's Home")
    keys_scroll(case, "after a toolbar button")
    # A command that opens a dialog: once the dialog is closed, the keys go to the page again.
    case.click_button("Search")
    dialog = case.viewer.window("Search For...")
    case.screen.xdotool("windowfocus", "--sync", dialog, check=False)
    press(case, "Escape")
    wait_until("the search dialog to close", lambda: not case.screen.visible_windows("Search For..."), timeout=10)
    focus_main_window(case)
    keys_scroll(case, "after the search dialog")


def reader_keys(case):
    """Alt+Left and Alt+Right, the mouse's side buttons, F5 and Ctrl+P, with the page in front."""
    book = case.make_book({
        "index.html": colour_page(RED, link="second.html", marker="one"),
        "second.html": colour_page(GREEN, link="third.html", marker="two"),
        "third.html": colour_page(BLUE, marker="three secret"),
    }, "--encrypt", "third.html")
    # The protected page as another edition of the book stores it: another colour.
    edition = case.make_book({"index.html": colour_page(RED, marker="one"),
                              "third.html": colour_page(YELLOW, marker="three changed")},
                             "--encrypt", "third.html", name="edition")
    changed_third = stored_bytes(case, edition, "third.html")
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    for colour in (GREEN, BLUE):
        viewer.click(*case.page_point())
        case.expect_page(colour, "the next page after a click")
    for keys, colour in ((["alt+Left"], GREEN), (["alt+Left"], RED), (["alt+Right"], GREEN)):
        expect_scrolled(case, keys, colour, f"the page after {keys[0]}")
    # The mouse's back and forward buttons over the page.
    for button, colour in (("8", RED), ("9", GREEN)):
        case.screen.xdotool("mousemove", *map(str, case.page_point()), "click", button)
        case.expect_page(colour, f"the page after mouse button {button}")
    # F5 reads the page file again: a changed file shows its new content.
    second = os.path.join(viewer.private_folder(), "second.html")
    with open(second, "w") as f:
        f.write(colour_page(YELLOW, link="third.html", marker="changed"))
    focus_main_window(case)
    expect_scrolled(case, ["F5"], YELLOW, "the changed page after F5")
    # A protected page reloaded goes through the page hooks again and shows readable: its stored
    # file, changed behind the viewer's back, is decrypted again.
    viewer.click(*case.page_point())
    case.expect_page(BLUE, "the protected page")
    third = os.path.join(viewer.private_folder(), "third.html")
    wait_until("the protected page stored again", lambda: read(third) == stored_bytes(case, book, "third.html"),
               timeout=10)
    with open(third, "wb") as f:
        f.write(changed_third)
    press(case, "F5")
    case.expect_page(YELLOW, "the changed protected page, decrypted again after F5")
    wait_until("the changed page stored again", lambda: read(third) == changed_third, timeout=10)
    # Ctrl+P opens the print dialog of a book that allows printing.
    press(case, "ctrl+p")
    dialog = viewer.window("Print")
    case.screen.xdotool("windowfocus", "--sync", dialog, check=False)
    press(case, "Escape")
    wait_until("the print dialog to close", lambda: not case.screen.visible_windows("Print"), timeout=10)


def phrase_page(colours, phrase):
    """A long page: three screens of one colour, a screen of another starting with `phrase`, three
    screens of a third."""
    above, middle, below = (hex_colour(c) for c in colours)
    return (f"<html><body style='margin:0'><div style='height:300vh;background:{above}'></div>"
            f"<div style='height:100vh;background:{middle}'><p style='margin:0'>{phrase}</p></div>"
            f"<div style='height:300vh;background:{below}'></div></body></html>\n")


def shows_somewhere(case, colour):
    """Some point down the middle column of the page area shows `colour`."""
    x, top, bottom = page_area(case)
    width, _, rgb = case.screen.screenshot()
    return any(close_to(tuple(rgb[(y * width + x) * 3:(y * width + x) * 3 + 3]), colour)
               for y in range(top + 5, bottom - 5, 40))


def find_shows_the_match(case, *options):
    """A find opens the page scrolled to the phrase, far down the page; F3 repeats it from the main
    window without the dialog."""
    phrase = "lighthouse keeper"
    book = case.make_book({
        "index.html": colour_page(YELLOW, marker="start"),
        "a.html": phrase_page((RED, GREEN, RED), phrase),
        "b.html": phrase_page((BLUE, GREEN, BLUE), "The Lighthouse Keeper"),
        "c.html": phrase_page((RED, BLUE, RED), "").replace("<p ", f"<p title='{phrase}' "),
    }, *options)
    viewer = case.start(book)
    case.expect_page(YELLOW, "the first page")
    # F3 before any find opens the dialog.
    focus_main_window(case)
    press(case, "F3")
    dialog = viewer.window("Search For...")
    viewer.type_into(dialog, phrase)
    wait_until("the first page holding the phrase, scrolled to it", lambda: shows_somewhere(case, GREEN))
    press(case, "Escape")
    wait_until("the search dialog to close", lambda: not case.screen.visible_windows("Search For..."), timeout=10)
    focus_main_window(case)
    press(case, "F3")
    # The second page (another letter case) is the one whose part above the phrase is blue.
    wait_until("the second page scrolled to the phrase",
               lambda: shows_somewhere(case, GREEN) and shows_somewhere(case, BLUE))
    if case.screen.visible_windows("Search For..."):
        raise TestFailure("F3 showed the search dialog although it had a phrase")
    # The phrase only in markup: the page opens as the dialog's rules say, at its top.
    press(case, "F3")
    case.expect_page(RED, "the page holding the phrase in markup only")
    if shows_somewhere(case, BLUE):
        raise TestFailure("a page holding the phrase in markup only was scrolled")
    press(case, "F3")
    box = viewer.window("Information")
    case.screen.xdotool("windowfocus", "--sync", box, check=False)
    press(case, "Return")


def find_shows_the_match_without_selection(case):
    """A book that forbids selecting its text still has its finds shown."""
    find_shows_the_match(case, "--set", "Security.Select=0")


def primary_selection(case):
    """What a middle click would paste now."""
    return case.screen.run("xclip", "-o", "-selection", "primary", check=False)


def nothing_selected_without_selection(case):
    """A book that forbids selecting its text lets none reach the desktop's primary selection,
    neither the page's text nor the text in a form field."""
    text = "field words never to be pasted"
    field = (f"<textarea style='display:block;width:100%;height:200px;font-size:24px'>{text}</textarea>"
             f"<p style='font-size:32px'>page words never to be pasted</p>")
    book = case.make_book({"index.html": colour_page(YELLOW, marker="start").replace("</body>", field + "</body>")},
                          "--set", "Security.Select=0")
    case.start(book)
    x, top, _ = page_area(case)
    case.viewer.wait_for_colour(x, top + 260, YELLOW, "the page below the field")
    subprocess.run(["xclip", "-selection", "primary", "-i"], input="before", text=True, env=case.screen.env(),
                   timeout=20, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Into the field: the keyboard selects its line, then a triple click selects it with the mouse.
    case.viewer.click(x, top + 100)
    press(case, "End", "shift+Home", "ctrl+a")
    case.screen.xdotool("click", "--repeat", "3", "--delay", "80", "1")
    # Then the page's own text, by a triple click and by dragging across it.
    case.screen.xdotool("mousemove", str(x), str(top + 230), "click", "--repeat", "3", "--delay", "80", "1")
    case.screen.xdotool("mousemove", "5", str(top + 230), "mousedown", "1", "mousemove", str(x + 200),
                        str(top + 230), "mouseup", "1")
    time.sleep(1)
    pasted = primary_selection(case)
    if "never" in pasted:
        raise TestFailure(f"the primary selection holds the book's text: {pasted!r}")


def desktop_selection(case, which):
    """What the desktop's `which` selection ("primary" or "clipboard") holds now."""
    return case.screen.run("xclip", "-o", "-selection", which, check=False)


def set_desktop_selection(case, which, text):
    subprocess.run(["xclip", "-selection", which, "-i"], input=text, text=True, env=case.screen.env(),
                   timeout=20, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def expect_no_page_text(case, words, what):
    for which in ("primary", "clipboard"):
        held = desktop_selection(case, which)
        if any(word in held for word in words):
            raise TestFailure(f"{what}: the {which} selection holds the book's text: {held[:120]!r}")


def grow_the_selection(case, x, top):
    """Every key and click that grows a selection: Shift with the keys that move the caret, and a
    click with Shift; then Ctrl+C."""
    press(case, "shift+End", "shift+Down", "shift+Down", "ctrl+shift+End", "shift+Right", "shift+Next")
    case.screen.xdotool("mousemove", str(x), str(top + 200), "keydown", "shift", "click", "1", "keyup", "shift")
    press(case, "ctrl+c")
    time.sleep(1)


def find_grows_no_selection(case):
    """A book that forbids selecting its text: a find (the search dialog's, and the highlight of the
    list of pages holding a phrase) marks its match, but no key or click grows that selection, and
    nothing of the page reaches the desktop's primary selection or its clipboard."""
    phrase = "lighthouse keeper"
    page = phrase_page((RED, GREEN, RED), phrase).replace(
        f"<p style='margin:0'>{phrase}</p>",
        f"<p style='margin:0;font-size:24px'>{phrase} tends the lamp. Beyond the reef lie the secret "
        f"soundings.</p><p style='font-size:24px'>More secret soundings follow.</p>")
    book = case.make_book({"index.html": colour_page(YELLOW, marker="start"), "a.html": page},
                          "--set", "Security.Select=0")
    viewer = case.start(book)
    case.expect_page(YELLOW, "the first page")
    x, top, _ = page_area(case)
    words = ("lighthouse", "keeper", "lamp", "soundings", "reef")
    for which in ("primary", "clipboard"):
        set_desktop_selection(case, which, "before")
    # The search dialog's find.
    focus_main_window(case)
    press(case, "F3")
    viewer.type_into(viewer.window("Search For..."), phrase)
    wait_until("the page holding the phrase, scrolled to it", lambda: shows_somewhere(case, GREEN))
    press(case, "Escape")
    wait_until("the search dialog to close", lambda: not case.screen.visible_windows("Search For..."), timeout=10)
    focus_main_window(case)
    time.sleep(0.5)
    expect_no_page_text(case, words, "after the search dialog's find")
    grow_the_selection(case, x, top)
    expect_no_page_text(case, words, "after keys and clicks that grow the find's selection")
    # The list of pages holding the phrase opens the page with its match highlighted.
    case.click_button("Home")
    case.expect_page(YELLOW, "the first page again")
    focus_main_window(case)
    press(case, "ctrl+shift+f")
    listing = viewer.window("Pages Holding a Phrase")
    viewer.type_into(listing, phrase)
    time.sleep(1)
    case.screen.xdotool("windowfocus", "--sync", listing, check=False)
    press(case, "Return")
    time.sleep(1)
    case.screen.xdotool("windowfocus", "--sync", listing, check=False)
    press(case, "Escape")
    wait_until("the list's window to close", lambda: not case.screen.visible_windows("Pages Holding a Phrase"),
               timeout=10)
    wait_until("the page from the list, scrolled to the phrase", lambda: shows_somewhere(case, GREEN))
    focus_main_window(case)
    time.sleep(0.5)
    expect_no_page_text(case, words, "after the list's highlight")
    grow_the_selection(case, x, top)
    expect_no_page_text(case, words, "after keys and clicks that grow the list's selection")


def block_page(link, background):
    """A 200 x 100 pixel green block (a link to `link`) at the top left of a page of one colour."""
    return (f"<html><body style='margin:0;background:{hex_colour(background)}'>"
            f"<a href='{link}' style='display:block;width:200px;height:100px;background:{hex_colour(GREEN)}'>"
            f"</a></body></html>\n")


def block_width(case):
    """How many pixels wide the green block is, along a row 20 pixels below the top of the page."""
    x, y, w, _ = case.main_window()
    width, _, rgb = case.screen.screenshot()
    row = y + 49 + 20
    return sum(1 for px in range(x, x + w)
               if close_to(tuple(rgb[(row * width + px) * 3:(row * width + px) * 3 + 3]), GREEN))


def expect_width(case, expected, what):
    seen = []
    def probe():
        seen.append(block_width(case))
        return abs(seen[-1] - expected) <= 2
    try:
        wait_until(f"{what}: a block {expected} pixels wide", probe, timeout=10)
    except TestFailure as failure:
        raise TestFailure(f"{failure}; last seen {seen[-1] if seen else None} pixels") from None


def zoom(case):
    book = case.make_book({
        "index.html": block_page("second.html", RED),
        "second.html": block_page("index.html", BLUE),
    })
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    expect_width(case, 200, "at start")
    focus_main_window(case)
    steps = [("ctrl+plus", 220), ("ctrl+equal", 250), ("ctrl+minus", 220), ("ctrl+0", 200), ("ctrl+minus", 180),
             ("ctrl+KP_Add", 200)]
    for key, width in steps:
        press(case, key)
        expect_width(case, width, f"after {key}")
    # Ctrl with the wheel turned away from the reader zooms in, towards the reader out.
    x, y = case.page_point()
    case.screen.xdotool("mousemove", str(x), str(y), "keydown", "ctrl", "click", "4", "keyup", "ctrl")
    expect_width(case, 220, "after Ctrl and the wheel up")
    # The zoom stays on the next page.
    _, top, _, _ = case.main_window()
    viewer.click(x - 300, top + 49 + 30)
    case.expect_page(BLUE, "the second page")
    expect_width(case, 220, "on the next page")
    # Actual Size is the last of the page menu's zoom items (after Stop Sound, the ninth item); the
    # keys pass over Forward, greyed with nothing to go forward to.
    open_page_menu(case.screen, x, y, BLUE)
    press(case, *["Down"] * 11, "Return")
    expect_width(case, 200, "after Actual Size from the menu")


def full_screen(case):
    """F11 puts the page on the whole screen without the toolbar; F11, Escape and the menu item's
    second use give the window back where it was, as large as it was, with its toolbar."""
    viewer = case.start(case.make_book({"index.html": colour_page(RED)}))
    case.expect_page(RED, "the first page")
    window = viewer.window(CAPTION)
    time.sleep(1)  # the window manager's placement settles
    before = case.screen.outer_geometry(window)
    screen_area = (0, 0, case.screen.width, case.screen.height)
    focus_main_window(case)
    # Escape outside full screen leaves the window alone.
    press(case, "Escape")
    time.sleep(1)
    case.expect_outer(window, before, "the window after Escape outside full screen")

    def toolbar_shown():
        x, y, _, _ = case.screen.geometry(window)
        return not close_to(case.screen.pixel(x + 400, y + 20), RED)

    def enter(how):
        how()
        case.expect_outer(window, screen_area, f"the window in full screen ({how.__name__})")
        wait_until("the page in the toolbar's place", lambda: not toolbar_shown(), timeout=10)

    def leave(how):
        how()
        case.expect_outer(window, before, f"the window back after {how.__name__}")
        wait_until("the toolbar back", toolbar_shown, timeout=10)
        case.expect_page(RED, f"the page after {how.__name__}")

    def f11():
        press(case, "F11")

    def escape():
        press(case, "Escape")

    def menu_item():
        # Full Screen is the menu's fifteenth item; the keys pass over Back and Forward, greyed on
        # the first page.
        x, y = case.page_point()
        open_page_menu(case.screen, x, y, RED)
        press(case, *["Down"] * 13, "Return")

    for way_in, way_out in [(f11, f11), (f11, escape), (menu_item, menu_item), (menu_item, escape)]:
        enter(way_in)
        leave(way_out)


def full_screen_keys_before_the_page(case):
    """A page that takes every Escape and F11 for itself (as generated documentation does, for its
    search) cannot hold the reader in full screen: in full screen both keys are the window's. Out of
    full screen Escape is still the page's."""
    # Each Escape the page sees turns it from red to green or back.
    page = colour_page(RED).replace("</body>", """<script>
document.addEventListener('keydown', function (e) {
  if (e.key !== 'Escape' && e.key !== 'F11') { return; }
  e.preventDefault();
  e.stopPropagation();
  if (e.key === 'Escape') {
    document.body.style.background = document.body.style.background === 'rgb(0, 255, 0)' ? '#ff0000' : '#00ff00';
  }
}, true);
</script></body>""")
    viewer = case.start(case.make_book({"index.html": page}))
    case.expect_page(RED, "the first page")
    window = viewer.window(CAPTION)
    time.sleep(1)  # the window manager's placement settles
    before = case.screen.outer_geometry(window)
    screen_area = (0, 0, case.screen.width, case.screen.height)
    focus_main_window(case)
    press(case, "Escape")
    case.expect_page(GREEN, "the page after Escape out of full screen: the page's own key")
    case.expect_outer(window, before, "the window after Escape out of full screen")
    for way_out in ("Escape", "F11"):
        press(case, "F11")
        case.expect_outer(window, screen_area, "the window in full screen after F11")
        press(case, way_out)
        case.expect_outer(window, before, f"the window back after {way_out} in full screen")
        case.expect_page(GREEN, f"the page after {way_out} in full screen, which it never saw")


def zoom_kept(case):
    """The zoom chosen for a book is where its next run starts; another book starts at 100%."""
    state = {"XDG_STATE_HOME": os.path.join(case.workdir, "state")}
    book = case.make_book({"index.html": block_page("index.html", RED)})
    other = case.make_book({"index.html": block_page("index.html", BLUE)}, name="other")
    case.start(book, env=state)
    case.expect_page(RED, "the book")
    expect_width(case, 200, "the book never seen")
    focus_main_window(case)
    press(case, "ctrl+plus")
    press(case, "ctrl+plus")
    expect_width(case, 250, "after two steps in")
    kept = os.path.join(case.workdir, "state", "vellumark")
    # Beside the book's reading record (its last page), one zoom file.
    wait_until("the zoom kept", lambda: [n for n in os.listdir(kept) if n.startswith("zoom-")] if os.path.isdir(kept)
               else False, timeout=10)
    if os.stat(kept).st_mode & 0o777 != 0o700:
        raise TestFailure(f"the state folder is open to others: {oct(os.stat(kept).st_mode)}")

    def run_again(path, colour, width, what):
        case.viewer.close()
        case.viewer = Viewer(case.screen, path, workdir=case.workdir, env=state)
        case.expect_page(colour, what)
        expect_width(case, width, what)

    run_again(book, RED, 250, "the book's next run")
    run_again(other, BLUE, 200, "another book")
    focus_main_window(case)
    press(case, "ctrl+minus")
    expect_width(case, 180, "the other book a step out")
    run_again(book, RED, 250, "the first book, its zoom untouched by the other's")


class PageServer:
    """A loopback web server holding one green page, for links to the web."""

    def __init__(self):
        page = colour_page(GREEN, marker="from the web").encode()

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.send_header("Content-Type", "text/html")
                self.send_header("Content-Length", str(len(page)))
                self.end_headers()
                self.wfile.write(page)

            def log_message(self, *args):
                pass

        self.server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.address = f"http://127.0.0.1:{self.server.server_address[1]}/page.html"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def desktop_handler(workdir):
    """Makes the desktop's handler for mailto: and tel: (through the desktop's settings and through
    xdg-open alike) a script that records each address it is given; returns the record's path."""
    record = os.path.join(workdir, "handed-to-desktop.txt")
    bin_dir = os.path.join(workdir, "bin")
    apps = os.path.join(workdir, "data", "applications")
    settings = os.path.join(workdir, "xdg-config")
    for folder in (bin_dir, apps, settings):
        os.makedirs(folder, exist_ok=True)
    recorder = os.path.join(bin_dir, "record-address")
    with open(recorder, "w") as f:
        f.write(f"#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '{record}'; done\n")
    os.chmod(recorder, 0o755)
    os.symlink(recorder, os.path.join(bin_dir, "xdg-open"))
    with open(os.path.join(apps, "record-address.desktop"), "w") as f:
        f.write("[Desktop Entry]\nType=Application\nName=Record\nExec=" + recorder + " %u\n"
                "MimeType=x-scheme-handler/mailto;x-scheme-handler/tel;\nNoDisplay=true\n")
    defaults = "[Default Applications]\nx-scheme-handler/mailto=record-address.desktop\n" \
               "x-scheme-handler/tel=record-address.desktop\n"
    for folder in (apps, settings):
        with open(os.path.join(folder, "mimeapps.list"), "w") as f:
            f.write(defaults)
    os.environ.update({"PATH": bin_dir + os.pathsep + os.environ.get("PATH", ""),
                       "XDG_DATA_HOME": os.path.join(workdir, "data"), "XDG_CONFIG_DIRS": settings})
    return record


def links_leave_the_book(case):
    """mailto: and tel: links go to the desktop's handler and the page stays; a web link opens in
    the viewer."""
    record = desktop_handler(case.workdir)
    server = PageServer()
    try:
        bands = [("mailto:reader@example.org?subject=Book", RED), ("tel:+441234567", YELLOW), (server.address, BLUE)]
        links = "".join(f"<a href='{href}' style='display:block;height:100px;background:{hex_colour(colour)}'></a>"
                        for href, colour in bands)
        book = case.make_book({"index.html": f"<html><body style='margin:0'>{links}</body></html>\n"})
        viewer = case.start(book)
        x, top, _ = page_area(case)
        viewer.wait_for_colour(x, top + 50, RED, "the page of links")
        expected = []
        for band, (href, colour) in enumerate(bands[:2]):
            viewer.click(x, top + 100 * band + 50)
            expected.append(href)
            wait_until(f"{href} handed to the desktop",
                       lambda: os.path.isfile(record) and open(record).read().split("\n")[:-1] == expected,
                       timeout=10)
            time.sleep(1)
            if not close_to(case.screen.pixel(x, top + 100 * band + 50), colour):
                raise TestFailure(f"the page did not stay after {href}")
        viewer.click(x, top + 250)
        case.expect_page(GREEN, "the web page in the viewer")
        if open(record).read().split("\n")[:-1] != expected:
            raise TestFailure(f"the web page went to the desktop as well: {open(record).read()!r}")
    finally:
        server.close()


def scripted_desktop_links_refused(case):
    """A page that sends hidden frames and itself to a mail address, hundreds of times and without a
    click, starts nothing on the desktop; the reader's click on a mail link still starts the
    desktop's handler, once."""
    record = desktop_handler(case.workdir)
    script = ("var n = 0; function more() {"
              " for (var i = 0; i < 20; i++, n++) { var f = document.createElement('iframe');"
              " f.style.display = 'none'; f.src = 'mailto:frame' + n + '@example.org';"
              " document.body.appendChild(f); }"
              " if (n % 100 == 0) { try { location.href = 'tel:+44' + n; } catch (e) {} }"
              " if (n < 300) { setTimeout(more, 10); } else {"
              f" document.getElementById('done').style.background = '{hex_colour(BLUE)}'; }} }}"
              " setTimeout(more, 10);")
    page = (f"<html><body style='margin:0'>"
            f"<a href='mailto:reader@example.org' style='display:block;height:100px;"
            f"background:{hex_colour(RED)}'></a>"
            f"<div id='done' style='height:100px;background:{hex_colour(YELLOW)}'></div>"
            f"<script>{script}</script></body></html>\n")
    viewer = case.start(case.make_book({"index.html": page}))
    x, top, _ = page_area(case)
    viewer.wait_for_colour(x, top + 50, RED, "the page of links")
    viewer.wait_for_colour(x, top + 150, BLUE, "the page's script done with its 300 frames")
    viewer.click(x, top + 50)
    wait_until("the clicked address handed to the desktop",
               lambda: os.path.isfile(record) and "mailto:reader@example.org" in open(record).read(), timeout=10)
    handed = open(record).read().split("\n")[:-1]
    if handed != ["mailto:reader@example.org"]:
        raise TestFailure(f"addresses handed to the desktop without the reader: {len(handed) - 1}, "
                          f"first ones {handed[:5]}")


def window_minimum_size(case):
    """The reader cannot make the window so small that the logo would cover the buttons."""
    viewer = case.start(case.make_book({"index.html": colour_page(RED)}))
    case.expect_page(RED, "the first page")
    window = viewer.window(CAPTION)
    case.screen.xdotool("windowsize", window, "150", "100")
    time.sleep(1.5)
    _, _, width, height = case.screen.outer_geometry(window)
    # Six buttons to x 326 and the 67-pixel logo; the toolbar and a strip of page.
    if width < 326 + 67 or height < 49 + 150:
        raise TestFailure(f"the window shrank to {width} x {height}")


def new_window_links(case):
    """A link meant for a new window opens in the viewer's one page area, at the place in the page
    it names, and through the same hooks as any other page (an encrypted one shows readable)."""
    link = (f"<html><body style='margin:0'><a href='second.html#far' target='_blank' "
            f"style='display:block;height:100vh;background:{hex_colour(GREEN)}'></a></body></html>\n")
    second = ("<html><body style='margin:0'>"
              f"<div style='height:300vh;background:{hex_colour(RED)}'></div>"
              f"<div id='far' style='height:100vh;background:{hex_colour(BLUE)}'></div>"
              f"<div style='height:100vh;background:{hex_colour(YELLOW)}'></div></body></html>\n")
    book = case.make_book({"index.html": link, "second.html": second}, "--encrypt", "second.html")
    stored = stored_bytes(case, book, "second.html")
    viewer = case.start(book)
    case.expect_page(GREEN, "the page with the link")
    viewer.click(*case.page_point())
    case.expect_page(BLUE, "the place the link names, in the same window")
    page = os.path.join(viewer.private_folder(), "second.html")
    wait_until("the stored bytes back in the page file", lambda: read(page) == stored, timeout=10)
    windows = case.screen.xdotool("search", "--onlyvisible", "--name", ".", check=False).split()
    if len(windows) != 1:
        raise TestFailure(f"expected the one main window, found {len(windows)} windows")


# Motif hints as the toolkit sets them: flags, then the functions and the decorations the window
# asks for. The flags say both lists are given; in each, bit 0 would mean "all but those listed".
MWM_FLAGS_FUNCTIONS_AND_DECORATIONS = 0x1 | 0x2
MWM_FUNCTIONS_MIN_MAX = 0x1 | 0x8 | 0x10
MWM_DECORATIONS_MIN_MAX = 0x1 | 0x20 | 0x40


def expect_plain_dialog(case, title):
    """The dialog titled `title` asks the window manager for no minimise and no maximise box, and
    gets no maximise box. (This window manager keeps a minimise box on every window it frames.)"""
    window = case.viewer.window(title)
    allowed = case.screen.run("xprop", "-id", window, "_NET_WM_ALLOWED_ACTIONS")
    hints = case.screen.run("xprop", "-id", window, "_MOTIF_WM_HINTS")
    flags, functions, decorations = (int(v, 16) for v in hints.split("=")[1].split(",")[:3])
    if "MAXIMIZE" in allowed:
        raise TestFailure(f"{title!r} can be maximised: {allowed.strip()}")
    if (flags & MWM_FLAGS_FUNCTIONS_AND_DECORATIONS != MWM_FLAGS_FUNCTIONS_AND_DECORATIONS
            or functions & MWM_FUNCTIONS_MIN_MAX or decorations & MWM_DECORATIONS_MIN_MAX):
        raise TestFailure(f"{title!r} asks for minimise or maximise boxes: {hints.strip()}")
    return window


def dialogs_have_no_size_boxes(case):
    """The password question, a message box and the search dialog offer no maximise box."""
    password_file = os.path.join(case.workdir, "password")
    with open(password_file, "w") as f:
        f.write("opensesame\n")
    locked = case.make_book({"index.html": colour_page(RED)}, "--password-file", password_file)
    viewer = case.start(locked)
    question = expect_plain_dialog(case, "This Viewer requires a password.")
    viewer.type_into(question, "wrong")
    expect_plain_dialog(case, "Error")
    viewer.close()

    case.viewer = Viewer(case.screen, case.make_book({"index.html": colour_page(RED)}), workdir=case.workdir)
    case.expect_page(RED, "the first page")
    case.click_button("Search")
    expect_plain_dialog(case, "Search For...")


CASES = {f.__name__: f for f in (
    keys_reach_the_page,
    reader_keys,
    find_shows_the_match,
    find_shows_the_match_without_selection,
    find_grows_no_selection,
    nothing_selected_without_selection,
    zoom,
    links_leave_the_book,
    scripted_desktop_links_refused,
    window_minimum_size,
    dialogs_have_no_size_boxes,
    new_window_links,
    full_screen,
    full_screen_keys_before_the_page,
    zoom_kept,
)}


if __name__ == "__main__":
    sys.exit(run_one_case(CASES, Case, extra_options=("--window-manager",)))
