#!/usr/bin/env bash
# vellumark-book search on the python3-doc book beside grep -rliF over the same book extracted,
# both timed from outside as a reader's shell runs them, in interleaved runs (the order swapped
# every run, so neither profits more from a warm cache or a quiet moment).
#
#   bench/phrase_search.sh [BUILD_DIR] [RUNS] [PHRASE]
#
# BUILD_DIR (default build-bench) is configured as a release build with the benchmarks on. The
# search reads and decodes the book itself on every run; grep reads a tree extracted once beforehand. Not
# a test: it prints the medians in ms and their ratio (the goal: at most 1.0).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-9}
phrase=${3:-list comprehension}

source bench/lib/python_doc.sh

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF -DVELLUMARK_BUILD_BENCH=ON -DVELLUMARK_BUILD_VIEWER=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target vellumark vellumark-book >/dev/null
tool="$build/tools/vellumark-book"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -rL "$pydoc" "$work/source"
"$tool" build "$work/source" -o "$work/book" --viewer "$build/vellumark" >/dev/null 2>&1
mkdir "$work/extracted"
"$tool" extract "$work/book" -C "$work/extracted" >/dev/null

# The search reads each page as the reader reads it (markup never splits a phrase, nor does it
# count) and grep reads bytes, so the two name much the same pages, not always the same ones.
"$tool" search "$work/book" "$phrase" | cut -f1 | sort >"$work/search.txt" || true
(cd "$work/extracted" && grep -rliF -- "$phrase" . | sed 's|^\./||' | grep -i -e '\.htm' -e '\.txt' | sort) >"$work/grep.txt" || true

elapsed_ms() { # runs a command once, output discarded, and prints its wall time in ms
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

search_times=()
grep_times=()
elapsed_ms "$tool" search "$work/book" "$phrase" >/dev/null # warm-up
elapsed_ms grep -rliF -- "$phrase" "$work/extracted" >/dev/null
for run in $(seq "$runs"); do
  if ((run % 2)); then
    search_times+=("$(elapsed_ms "$tool" search "$work/book" "$phrase")")
    grep_times+=("$(elapsed_ms grep -rliF -- "$phrase" "$work/extracted")")
  else
    grep_times+=("$(elapsed_ms grep -rliF -- "$phrase" "$work/extracted")")
    search_times+=("$(elapsed_ms "$tool" search "$work/book" "$phrase")")
  fi
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }
search_ms=$(median "${search_times[@]}")
grep_ms=$(median "${grep_times[@]}")

echo "book: $(du -sh "$work/extracted" | cut -f1) extracted, $(wc -l <"$work/search.txt") pages hold '$phrase' ($(wc -l <"$work/grep.txt") by grep); $runs runs"
echo "vellumark-book search (decodes the book)    ${search_ms} ms   (runs: ${search_times[*]})"
echo "grep -rliF over the extracted tree          ${grep_ms} ms   (runs: ${grep_times[*]})"
awk -v s="$search_ms" -v g="$grep_ms" 'BEGIN { printf "ratio search/grep %.2f (goal: at most 1.0)\n", s / g }'
