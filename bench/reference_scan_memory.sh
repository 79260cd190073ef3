#!/usr/bin/env bash
# The peak memory of the scan that links references in another letter case, over two hostile
# books: a page that no other page links, of SIZE_MB megabytes of "<img src=a>" (a few hundred
# kilobytes compressed), and an encrypted first page of SIZE_MB megabytes. The scan should take
# about the same memory whatever SIZE_MB is.
#
#   bench/reference_scan_memory.sh [BUILD_DIR] [SIZE_MB]
#
# BUILD_DIR (default build-bench; configured as a release build with the benchmarks on when it is
# not configured yet) holds the book tool, the viewer and reference_scan_bench. Not a test: it
# prints the peak resident size of one scan of each whole book (kilobytes, from /usr/bin/time), with
# what reference_scan_bench says of that scan.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
size_mb=${2:-400}

if [ -f "$build/CMakeCache.txt" ]; then
  cmake -B "$build" -DVELLUMARK_BUILD_BENCH=ON -DVELLUMARK_BUILD_VIEWER=ON >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF -DVELLUMARK_BUILD_BENCH=ON \
    -DVELLUMARK_BUILD_VIEWER=ON >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target reference_scan_bench vellumark vellumark-book >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

extract() { # SOURCE NAME FIRST [OPTIONS]: builds a book of SOURCE and extracts it into $work/NAME
  local source=$1 name=$2 first=$3
  shift 3
  "$build/tools/vellumark-book" build "$source" -o "$work/$name.book" --viewer "$build/vellumark" --first "$first" \
    "$@" >/dev/null
  rm -rf "$source"
  mkdir "$work/$name"
  "$build/tools/vellumark-book" extract "$work/$name.book" -C "$work/$name" >/dev/null
  rm "$work/$name.book"
}

peak() { # FOLDER FIRST: the peak resident size of one scan of the whole book and of its first page
  local scan
  scan=$(/usr/bin/time -f "%M" -o "$work/peak" "$build/bench/reference_scan_bench" "$1" "$2" 1)
  echo "$(cat "$work/peak") kB ($scan)"
}

python3 - "$work/unlinked-source" "$size_mb" <<'PY'
import os, sys
root, size = sys.argv[1], int(sys.argv[2]) * 1000 * 1000
os.makedirs(root)
with open(os.path.join(root, "index.html"), "w") as f:
    f.write("<html><body><p>The first page links nothing.</p></body></html>\n")
piece = b"<img src=a>" * 100000
with open(os.path.join(root, "unlinked.html"), "wb") as f:
    for _ in range(size // len(piece)):
        f.write(piece)
PY
extract "$work/unlinked-source" unlinked index.html
echo "${size_mb} MB page no page links:  peak $(peak "$work/unlinked" index.html)"
rm -rf "$work/unlinked"

python3 - "$work/encrypted-source" "$size_mb" <<'PY'
import os, sys
root, size = sys.argv[1], int(sys.argv[2]) * 1000 * 1000
os.makedirs(root)
line = b"<p>Text of the page with a <a href=Next.HTM>link</a> and a <img src=Pic.GIF>.</p>\r\n"
with open(os.path.join(root, "index.html"), "wb") as f:
    for _ in range(size // len(line)):
        f.write(line)
with open(os.path.join(root, "next.htm"), "w") as f:
    f.write("<p>next</p>\n")
with open(os.path.join(root, "pic.gif"), "wb") as f:
    f.write(b"GIF89a")
PY
extract "$work/encrypted-source" encrypted index.html --encrypt index.html
echo "${size_mb} MB encrypted first page: peak $(peak "$work/encrypted" index.html)"
