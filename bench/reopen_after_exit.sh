#!/usr/bin/env bash
# A big book started again right after Exit, against a cold start of it: python3-doc eleven times
# over (~730 MB, ~11,700 files), whose private folder takes seconds to remove. The closing viewer
# gives up the book's place at once and removes its files in the background; goal: a ratio near 1.
#
#   bench/reopen_after_exit.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) is configured as a release build with the viewer; the book is
# kept in BUILD_DIR/bench-books. Runs under a private Xvfb when there is no display. Not a test: it
# prints figures (milliseconds, median of RUNS runs, default 5).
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
if [ -f "$books/python-doc-x11.book" ] && [ "$books/python-doc-x11.book" -ot "$build/vellumark" ]; then
  rm -f "$books/python-doc-x11.book"
fi
python_doc_book "$books/python-doc-x11.book" 11 "$build/tools/vellumark-book" "$build/vellumark"

python3 bench/reopen_after_exit.py --runs "$runs" "$books/python-doc-x11.book"
