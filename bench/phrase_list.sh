#!/usr/bin/env bash
# The list of every page holding a phrase (the viewer's Find in All Pages, which reads each page as
# the reader reads it) against grep -rliF, on Debian's python3-doc HTML tree eleven times over
# (~730 MB, as a 730 MB book extracts), both timed from outside in interleaved runs (the order
# swapped every run); and how soon the first row shows after a pause in typing on python3-doc
# once, against the 100 ms goal. Not a test: it prints the medians and both ratios.
#
#   bench/phrase_list.sh [BUILD_DIR] [RUNS] [PHRASE]
#
# BUILD_DIR (default build-bench) is configured as a release build with the benchmarks on, unless
# it is configured already (then it is built as it is). LISTER names a phrase_list_bench built
# beforehand, in place of building one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}
phrase=${3:-list comprehension}

source bench/lib/python_doc.sh

lister=${LISTER:-}
if [ -z "$lister" ]; then
  if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF \
      -DVELLUMARK_BUILD_BENCH=ON >/dev/null
  else
    cmake -S . -B "$build" -DVELLUMARK_BUILD_BENCH=ON >/dev/null
  fi
  cmake --build "$build" -j "$(nproc)" --target phrase_list_bench >/dev/null
  lister="$build/bench/phrase_list_bench"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vellumark-list-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
# The trees as the viewer extracts a book: python3-doc once, and eleven times (at the root and in
# copy1 ... copy10).
mkdir "$work/once" "$work/big"
cp -rL "$pydoc/." "$work/once/"
cp -rL "$pydoc/." "$work/big/"
for i in $(seq 1 10); do
  mkdir "$work/big/copy$i"
  cp -rL "$pydoc/." "$work/big/copy$i/"
done

elapsed_ms() { # runs a command once, output discarded, and prints its wall time in ms
  local start end
  start=$(date +%s%N)
  "$@" >/dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}
median() { printf '%s\n' "$@" | sort -g | sed -n "$((($# + 1) / 2))p"; }

list_times=()
grep_times=()
first_rows=()
elapsed_ms "$lister" "$work/big" "$phrase" >/dev/null # warm-up: both read from the page cache
elapsed_ms grep -rliF -- "$phrase" "$work/big" >/dev/null
for run in $(seq "$runs"); do
  if ((run % 2)); then
    list_times+=("$(elapsed_ms "$lister" "$work/big" "$phrase")")
    grep_times+=("$(elapsed_ms grep -rliF -- "$phrase" "$work/big")")
  else
    grep_times+=("$(elapsed_ms grep -rliF -- "$phrase" "$work/big")")
    list_times+=("$(elapsed_ms "$lister" "$work/big" "$phrase")")
  fi
  first_rows+=("$("$lister" "$work/once" "$phrase" | awk '/^first-row-ms/ {print $2}')")
done
list_ms=$(median "${list_times[@]}")
grep_ms=$(median "${grep_times[@]}")
first_ms=$(median "${first_rows[@]}")

echo "trees: $(du -sh "$work/big" | cut -f1) ($(find "$work/big" -type f | wc -l) files) and $(du -sh "$work/once" | cut -f1); phrase '$phrase'; $runs runs"
echo "pages listed on the big tree: $("$lister" "$work/big" "$phrase" | awk '/^pages/ {print $2}'); grep names $(grep -rliF -- "$phrase" "$work/big" | wc -l) files"
echo "the list (reader's text, one thread)   ${list_ms} ms   (runs: ${list_times[*]})"
echo "grep -rliF over the extracted tree     ${grep_ms} ms   (runs: ${grep_times[*]})"
awk -v s="$list_ms" -v g="$grep_ms" 'BEGIN { printf "ratio list/grep %.2f (goal: at most 1.0)\n", s / g }'
echo "first row on python3-doc after the pause: ${first_ms} ms   (runs: ${first_rows[*]})"
awk -v f="$first_ms" 'BEGIN { printf "ratio first row/100 ms %.2f (goal: at most 1.0)\n", f / 100 }'
