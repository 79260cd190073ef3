#!/usr/bin/env bash
# How long the scan that links references in another letter case takes: over the python3-doc
# book, and over a generated book of 20,000 pages that name each other, their pictures and their
# style sheet in upper case (stored in lower case), so every reference needs a link.
#
#   bench/reference_scan.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) is configured as a release build with the benchmarks on. Both
# books are made and extracted with the book tool, so the files are the ones the viewer scans.
# Not a test: it prints figures (milliseconds, median of RUNS runs, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}

source bench/lib/python_doc.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF -DVELLUMARK_BUILD_BENCH=ON -DVELLUMARK_BUILD_VIEWER=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target reference_scan_bench vellumark vellumark-book >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

extract() { # SOURCE NAME FIRST: builds a book of SOURCE and extracts it into $work/NAME
  "$build/tools/vellumark-book" build "$1" -o "$work/$2.book" --viewer "$build/vellumark" --first "$3" >/dev/null
  mkdir "$work/$2"
  "$build/tools/vellumark-book" extract "$work/$2.book" -C "$work/$2" >/dev/null
}

cp -rL "$pydoc" "$work/pydoc-source"
extract "$work/pydoc-source" pydoc index.html
echo "python3-doc:   $("$build/bench/reference_scan_bench" "$work/pydoc" index.html "$runs")"

python3 - "$work/many-source" <<'PY'
import os, sys
root = sys.argv[1]
pages = 20000
for folder in range(20):
    os.makedirs(os.path.join(root, f"part{folder}"), exist_ok=True)
with open(os.path.join(root, "style.css"), "w") as f:
    f.write("@import \"PRINT.CSS\";\nbody { background: url(IMAGES/BACK.GIF) }\n")
with open(os.path.join(root, "print.css"), "w") as f:
    f.write("body { color: black }\n")
os.makedirs(os.path.join(root, "images"), exist_ok=True)
with open(os.path.join(root, "images", "back.gif"), "wb") as f:
    f.write(b"GIF89a")
for i in range(pages - 4):
    folder = f"part{i % 20}"
    links = "".join(f"<a href=\"../PART{(i + k) % 20}/Page{(i + k) % (pages - 4)}.HTM\">next</a>\n"
                    for k in (1, 7, 31))
    text = ("<html><head><link rel=stylesheet href=\"..\\STYLE.CSS\"></head><body>\n"
            + "<p>" + "Some text of the page. " * 120 + "</p>\n" + links
            + "<img src=\"../IMAGES/Back.GIF\"></body></html>\n")
    with open(os.path.join(root, folder, f"page{i}.htm"), "w") as f:
        f.write(text)
with open(os.path.join(root, "index.htm"), "w") as f:
    f.write("<html><head><link rel=stylesheet href=\"STYLE.CSS\"></head><body><a href=\"PART0/Page0.HTM\">"
            "start</a></body></html>\n")
PY
extract "$work/many-source" many index.htm
echo "20,000 files:  $("$build/bench/reference_scan_bench" "$work/many" index.htm "$runs")"
