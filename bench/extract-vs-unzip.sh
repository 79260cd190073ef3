#!/usr/bin/env bash
# Extraction speed and memory of the viewer's own code (vellumark-book extract) beside Info-ZIP's
# unzip, on a book of Debian's python3-doc HTML tree (~70 MB, ~1000 files) and on one ten times its
# size (the tree copied into ten subfolders).
#
#   bench/extract-vs-unzip.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) gets a release build of the viewer and vellumark-book when it has
# none (books are built on the viewer, the only program the tool appends them to); the books
# are kept in BUILD_DIR/bench-books and made only once. Each extraction runs RUNS times (default 5)
# after one warm-up into a fresh folder; the figures are the median wall time and the largest
# resident set seen (/usr/bin/time). Not a test: it prints figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}

need_packages=()
[ -d /usr/share/doc/python3-doc/html ] || need_packages+=(python3-doc)
[ -x /usr/bin/time ] || need_packages+=(time)
command -v unzip >/dev/null || need_packages+=(unzip)
if ((${#need_packages[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need_packages[@]}"
fi
pydoc=/usr/share/doc/python3-doc/html

tool="$build/tools/vellumark-book"
if [ ! -x "$build/vellumark" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_VIEWER=ON \
    -DVELLUMARK_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j "$(nproc)" --target vellumark vellumark-book >/dev/null

books="$build/bench-books"
mkdir -p "$books"
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumark-extract-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

# The book tool appends books only to a viewer program.
carrier="$build/vellumark"

make_book() { # make_book NAME COPIES: the python3-doc tree, once or COPIES times in subfolders
  local name=$1 copies=$2 book="$books/$1.book"
  if [ -f "$book" ]; then return; fi
  local source="$work/source-$name"
  mkdir -p "$source"
  if [ "$copies" -eq 1 ]; then
    cp -rL "$pydoc/." "$source/"
  else
    for i in $(seq 1 "$copies"); do
      mkdir -p "$source/copy$i"
      cp -rL "$pydoc/." "$source/copy$i/"
    done
  fi
  echo "building $book ..." >&2
  "$tool" build "$source" -o "$book" --viewer "$carrier" >/dev/null
  rm -rf "$source"
}

# measure LABEL COMMAND...: runs the command (which extracts into $work/out) RUNS+1 times and
# prints "median_seconds max_rss_kb".
measure() {
  local times=() rss_max=0 i
  for i in $(seq 0 "$runs"); do
    rm -rf "$work/out"
    mkdir "$work/out"
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
    read -r seconds rss <"$work/time"
    if [ "$i" -gt 0 ]; then
      times+=("$seconds")
      if [ "$rss" -gt "$rss_max" ]; then rss_max=$rss; fi
    fi
  done
  rm -rf "$work/out"
  printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')" "$rss_max"
}

make_book python-doc 1
make_book python-doc-x10 10

printf '%-16s %7s %8s %8s %8s %9s %8s %7s %7s %9s %9s\n' book entries "data MB" "book MB" "tool s" \
  "verify s" "unzip s" ratio "ratio-v" "tool RSS" "unzip RSS"
for name in python-doc python-doc-x10; do
  book="$books/$name.book"
  entries=$(unzip -Z1 "$book" | wc -l)
  data_mb=$(unzip -Zt "$book" | awk '{printf "%.0f", $3 / 1e6}')
  book_mb=$(awk -v b="$(stat -c %s "$book")" 'BEGIN {printf "%.0f", b / 1e6}')
  read -r tool_s tool_kb < <(measure "$tool" extract "$book" -C "$work/out")
  read -r verify_s verify_kb < <(measure "$tool" extract "$book" -C "$work/out" --verify)
  read -r unzip_s unzip_kb < <(measure unzip -o -qq "$book" -d "$work/out")
  if [ "$verify_kb" -gt "$tool_kb" ]; then tool_kb=$verify_kb; fi
  awk -v n="$name" -v e="$entries" -v d="$data_mb" -v s="$book_mb" -v t="$tool_s" -v v="$verify_s" \
    -v u="$unzip_s" -v tk="$tool_kb" -v uk="$unzip_kb" 'BEGIN {
      printf "%-16s %7d %8s %8s %8.2f %9.2f %8.2f %7.2f %7.2f %6.1f MB %6.1f MB\n", n, e, d, s, t, v, u,
        (u > 0 ? t / u : 0), (u > 0 ? v / u : 0), tk / 1024, uk / 1024}'
done
echo "tool: vellumark-book extract; verify: the same with --verify (CRC-32 of every entry, as unzip does)"
echo "ratio = tool time / unzip time, ratio-v = verify time / unzip time (below 1: faster than unzip)"
echo "median wall time of $runs runs after a warm-up; RSS = largest resident set seen"
