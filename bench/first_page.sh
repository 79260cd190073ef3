#!/usr/bin/env bash
# The first page of a book against a bare web view showing the same page (bench/bare_web_view.cpp):
# for the sample book, and for a book of Debian's python3-doc HTML opening on its root index page
# and on contents.html (a 2.5 MB page). The goal is a ratio of at most 1.3 for each.
#
#   bench/first_page.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) is configured as a release build with the viewer and the
# benchmarks on. Without a display the programs run under a private Xvfb. Not a test: it prints
# figures (milliseconds, median of RUNS interleaved runs of each, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}

source bench/lib/python_doc.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF \
  -DVELLUMARK_BUILD_VIEWER=ON -DVELLUMARK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target vellumark vellumark-book bare_web_view >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sample=$(examples/build-sample.sh "$build/vellumark" "$build" | tail -n 1)
cp "$sample" "$work/sample-book"
# The documentation links into shared folders by symbolic links; the books get real files.
cp -rL "$pydoc" "$work/python3-doc"
"$build/tools/vellumark-book" build "$work/python3-doc" -o "$work/python3-doc-index" \
  --viewer "$build/vellumark" --first index.html >/dev/null
"$build/tools/vellumark-book" build "$work/python3-doc" -o "$work/python3-doc-contents" \
  --viewer "$build/vellumark" --first contents.html >/dev/null

# The bare window gets the size the viewer's window takes for each book: the sample book's
# configured one, and the viewer's default for a book that names none.
python3 bench/first_page_timing.py --bare "$build/bench/bare_web_view" \
  --book-tool "$build/tools/vellumark-book" --runs "$runs" \
  "sample=$work/sample-book:index.htm:900x640" \
  "python3-doc index.html=$work/python3-doc-index:index.html:800x600" \
  "python3-doc contents.html=$work/python3-doc-contents:contents.html:800x600"
