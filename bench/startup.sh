#!/usr/bin/env bash
# Time from starting a book to its first page's load-finished, for the sample book and for a book
# made from Debian's python3-doc HTML (about 70 MB), with how much of it is the extraction.
#
#   bench/startup.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) is configured as a release build and the viewer and the book
# tool are built in it. Without a display the books run under a private Xvfb. Not a test: it
# prints figures (milliseconds, median of RUNS runs, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF -DVELLUMARK_BUILD_VIEWER=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target vellumark vellumark-book

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

books=()
book=$(examples/build-sample.sh "$build/vellumark" "$build" | tail -n 1)
cp "$book" "$work/sample-book"
books+=("$work/sample-book")
pydoc=/usr/share/doc/python3-doc/html
if [ -d "$pydoc" ]; then
  # The documentation links into shared folders by symbolic links; the book gets real files.
  cp -rL "$pydoc" "$work/python3-doc"
  "$build/tools/vellumark-book" build "$work/python3-doc" -o "$work/python3-doc-book" \
    --viewer "$build/vellumark" 2>/dev/null
  books+=("$work/python3-doc-book")
else
  echo "python3-doc is not installed (apt-get install python3-doc); measuring the sample book only" >&2
fi
if ((${#books[@]} == 0)); then
  echo "no book to measure" >&2
  exit 1
fi

python3 bench/startup_timing.py --book-tool "$build/tools/vellumark-book" --runs "$runs" "${books[@]}"
