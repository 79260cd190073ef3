#!/usr/bin/env bash
# One find of the search dialog that walks the whole python3-doc book without a match, beside
# grep over the same extracted files (the pages the find looks at, and the whole folder).
#
#   bench/search_bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) is configured as a release build with the benchmarks on. The
# book is made and extracted with the book tool, so the files are the ones the viewer would
# search. Not a test: it prints figures (milliseconds, median of RUNS warm runs, default 5).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}
phrase="qzxv no page holds this phrase"

source bench/lib/python_doc.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF -DVELLUMARK_BUILD_BENCH=ON -DVELLUMARK_BUILD_VIEWER=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target search_bench vellumark vellumark-book >/dev/null

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -rL "$pydoc" "$work/source"
# The find only needs the book's extracted files; the viewer carries the book.
"$build/tools/vellumark-book" build "$work/source" -o "$work/book" --viewer "$build/vellumark" >/dev/null
mkdir "$work/extracted"
"$build/tools/vellumark-book" extract "$work/book" -C "$work/extracted" >/dev/null

# The files the find opens: names with .htm or .txt anywhere, in any letter case.
(cd "$work/extracted" && find . -type f | grep -i -e '\.htm' -e '\.txt' >"$work/pages")

median_ms() { # runs a command RUNS times (after one warm-up) and prints the median in ms
  "$@" >/dev/null 2>&1 || true
  local times=()
  for _ in $(seq "$runs"); do
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(((end - start) / 1000000)))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p"
}

find_line=$("$build/bench/search_bench" "$work/extracted" "$phrase" "$runs")
find_ms=${find_line##* }
grep_pages_ms=$(cd "$work/extracted" && median_ms xargs -a "$work/pages" -d '\n' grep -liF -- "$phrase")
grep_all_ms=$(median_ms grep -rliF -- "$phrase" "$work/extracted")

echo "book: $(du -sh "$work/extracted" | cut -f1) extracted; $find_line"
echo "find (search dialog, one walk)      ${find_ms} ms"
echo "grep -liF over the same pages       ${grep_pages_ms} ms"
echo "grep -rliF over the whole folder    ${grep_all_ms} ms"
awk -v f="$find_ms" -v g="$grep_all_ms" -v p="$grep_pages_ms" \
  'BEGIN { printf "ratio find/grep -rliF %.2f, find/grep pages %.2f (goal: at most 1.0)\n", f / g, f / p }'
