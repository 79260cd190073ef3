#!/usr/bin/env bash
# The first page of a big book against a small one opening on the same page: python3-doc eleven
# times over (~730 MB, ~11,700 files) against python3-doc once (~67 MB), both on index.html. The
# first page waits for no more of a book than it needs; goal: a ratio of at most 1.2.
#
#   bench/big_book_first_page.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) is configured as a release build with the viewer. The books are
# kept in BUILD_DIR/bench-books (rebuilt when the viewer is newer) and run under a private Xvfb when
# there is no display. Not a test: it prints figures (milliseconds, median of RUNS interleaved runs
# of each, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}

source bench/lib/python_doc.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF \
  -DVELLUMARK_BUILD_VIEWER=ON -DVELLUMARK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target vellumark vellumark-book >/dev/null

books="$build/bench-books"
mkdir -p "$books"
# A book carries the viewer it was built on: one older than the viewer is built again.
for name in python-doc python-doc-x11; do
  if [ -f "$books/$name.book" ] && [ "$books/$name.book" -ot "$build/vellumark" ]; then
    rm -f "$books/$name.book"
  fi
done
python_doc_book "$books/python-doc.book" 1 "$build/tools/vellumark-book" "$build/vellumark"
python_doc_book "$books/python-doc-x11.book" 11 "$build/tools/vellumark-book" "$build/vellumark"

python3 bench/big_book_first_page.py --runs "$runs" "$books/python-doc.book" "$books/python-doc-x11.book"
