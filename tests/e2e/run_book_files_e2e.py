#!/usr/bin/env python3
"""End-to-end tests of how a book's files reach its pages: everything the first page loads is there
at its first display, a name a script builds does not leave the page broken, and names written on
Windows are reached by every form of link. Run one case by name.

    run_book_files_e2e.py CASE --viewer VIEWER --book-tool BOOK_TOOL [--window-manager openbox]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from run_e2e import CAPTION, Case, solid_png  # noqa: E402
from viewer_harness import GREEN, RED, TestFailure, run_one_case  # noqa: E402

BLOCK = 100  # each thing the first page loads fills a square of this side
GAP = 10


def block_place(index):
    """(left, top) of block `index` in the page, four to a row."""
    return GAP + (BLOCK + GAP) * (index % 4), GAP + (BLOCK + GAP) * (index // 4)


def green_svg():
    return (f"<svg xmlns='http://www.w3.org/2000/svg' width='{BLOCK}' height='{BLOCK}'>"
            f"<rect width='{BLOCK}' height='{BLOCK}' fill='#00ff00'/></svg>\n")


def first_page_loads(case):
    # The rest of a book is written once its first page has loaded, so what the page loads must be
    # written before: through every attribute of HTML and SVG that loads a file. A name a script
    # builds cannot be foreseen: its failed load brings the file and the page loads again.
    things = [
        ("object data", f"<object data='object.htm' type='text/html' width='{BLOCK}' height='{BLOCK}'></object>"),
        ("embed src", f"<embed src='embed.svg' type='image/svg+xml' width='{BLOCK}' height='{BLOCK}'>"),
        ("img srcset", f"<img srcset='srcset.png 1x' width='{BLOCK}' height='{BLOCK}'>"),
        ("picture source", f"<picture><source srcset='source.png'><img width='{BLOCK}' height='{BLOCK}'></picture>"),
        ("video poster", f"<video poster='poster.png' width='{BLOCK}' height='{BLOCK}'></video>"),
        ("input image", f"<input type='image' src='input.png' width='{BLOCK}' height='{BLOCK}'>"),
        ("SVG image", f"<svg width='{BLOCK}' height='{BLOCK}'><image href='svg-image.png' width='{BLOCK}' "
                      f"height='{BLOCK}'/></svg>"),
        ("script-built name", f"<img id='built' width='{BLOCK}' height='{BLOCK}'>"
                              "<script>document.getElementById('built').src = ['scr', 'ipt.png'].join('');</script>"),
    ]
    placed = []
    for index, (_, html) in enumerate(things):
        left, top = block_place(index)
        placed.append(f"<div style='position:absolute;left:{left}px;top:{top}px;width:{BLOCK}px;"
                      f"height:{BLOCK}px;overflow:hidden'>{html}</div>")
    picture = solid_png(GREEN, BLOCK, BLOCK)
    pages = {
        "index.html": ("<html><head><title>first</title></head><body style='margin:0;background:#ff0000'>"
                       + "".join(placed) + "</body></html>\n"),
        "object.htm": "<html><body style='margin:0;background:#00ff00'></body></html>\n",
        "embed.svg": green_svg(),
        "other/page.htm": "<p>the rest of the book</p>\n",
    }
    for name in ("srcset.png", "source.png", "poster.png", "input.png", "svg-image.png", "script.png"):
        pages[name] = picture
    book = case.make_book(pages)
    viewer = case.start(book)
    x, y, _, _ = case.main_window()
    for index, (what, _) in enumerate(things):
        left, top = block_place(index)
        viewer.wait_for_colour(x + left + BLOCK // 2, y + 49 + top + BLOCK // 2, GREEN, f"the {what}")


def windows_names(case):
    # A page stored from Windows as "caf\xe9.htm" is written as "café.htm"; the first page links it
    # in UTF-8, escaped in UTF-8, and escaped in its Windows-1252 byte, as its home system allowed.
    source = os.path.join(case.workdir, "pages")
    os.makedirs(source)
    links = ["caf\u00e9.htm", "caf%C3%A9.htm", "caf%E9.htm"]
    bands = "".join(f"<a href='{link}' style='display:block;height:{BLOCK}px;background:#ff0000'>&nbsp;</a>"
                    for link in links)
    with open(os.path.join(source, "index.html"), "w", encoding="utf-8") as f:
        f.write(f"<html><head><meta charset='utf-8'></head><body style='margin:0;background:#ff0000'>{bands}"
                "</body></html>\n")
    with open(os.path.join(os.fsencode(source), b"caf\xe9.htm"), "w", encoding="utf-8") as f:
        f.write("<html><body style='margin:0;background:#00ff00'>caf&eacute;</body></html>\n")
    book = os.path.join(case.workdir, "book")
    built = subprocess.run([case.args.book_tool, "build", source, "-o", book, "--viewer", case.args.viewer,
                            "--set", f"Window.Caption={CAPTION}", "--strict"], capture_output=True, text=True)
    if built.returncode != 0:
        raise TestFailure(f"the book tool refused a working book: {built.stderr}")
    viewer = case.start(book)
    case.expect_page(RED, "the first page")
    x, y, w, _ = case.main_window()
    for index, link in enumerate(links):
        band = (x + w // 2, y + 49 + BLOCK * index + BLOCK // 2)
        viewer.wait_for_colour(*band, RED, f"the band of link {link}")
        viewer.click(*band)
        viewer.wait_for_colour(*band, GREEN, f"the page stored as caf\\xe9.htm, through link {link}")
        case.click_button("Home")
        viewer.wait_for_colour(*band, RED, "the first page again")


CASES = {f.__name__: f for f in (
    first_page_loads,
    windows_names,
)}

if __name__ == "__main__":
    sys.exit(run_one_case(CASES, Case, extra_options=("--window-manager",)))
