#!/usr/bin/env bash
# Extraction speed and memory of the viewer's own code (vellumark-book extract, which writes on
# every core) beside bsdtar (libarchive) and Info-ZIP's unzip, each into a fresh folder, on a book of
# Debian's python3-doc HTML tree (~67 MB, ~1,060 files) and on one eleven times its size (~730 MB,
# ~11,700 files). Goal: at most 0.5 of bsdtar's time on both.
#
#   bench/extraction.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build-bench) gets a release build of the viewer and vellumark-book when it has
# none (books are built on the viewer, the only program the tool appends them to); the books are
# kept in BUILD_DIR/bench-books and made only once. The programs take turns, RUNS rounds (default 5)
# after one warm-up round, each run into a fresh folder; the figures are the median wall time and
# the largest resident set seen (/usr/bin/time). Not a test: it prints figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
runs=${2:-5}

need_packages=()
[ -d /usr/share/doc/python3-doc/html ] || need_packages+=(python3-doc)
[ -x /usr/bin/time ] || need_packages+=(time)
command -v unzip >/dev/null || need_packages+=(unzip)
command -v bsdtar >/dev/null || need_packages+=(libarchive-tools)
if ((${#need_packages[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need_packages[@]}"
fi
source bench/lib/python_doc.sh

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

python_doc_book "$books/python-doc.book" 1 "$tool" "$build/vellumark"
python_doc_book "$books/python-doc-x11.book" 11 "$tool" "$build/vellumark"

# timed NAME COMMAND...: one run into a fresh $work/out, appending "seconds rss_kb" to $work/NAME.
timed() {
  local name=$1
  shift
  rm -rf "$work/out"
  mkdir "$work/out"
  sync
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null
  cat "$work/time" >>"$work/$name"
}

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
largest() { sort -g | tail -n 1; }

printf '%-16s %7s %8s %8s %9s %8s %8s %9s %9s %9s\n' book entries "data MB" "tool s" "bsdtar s" "unzip s" \
  "/bsdtar" "/unzip" "tool RSS" "bsdtar RSS"
for name in python-doc python-doc-x11; do
  book="$books/$name.book"
  rm -f "$work"/tool "$work"/bsdtar "$work"/unzip
  for round in $(seq 0 "$runs"); do
    timed tool "$tool" extract "$book" -C "$work/out"
    timed bsdtar bsdtar -xf "$book" -C "$work/out"
    timed unzip unzip -o -qq "$book" -d "$work/out"
    if [ "$round" -eq 0 ]; then rm -f "$work"/tool "$work"/bsdtar "$work"/unzip; fi
  done
  rm -rf "$work/out"
  entries=$(unzip -Z1 "$book" | wc -l)
  data_mb=$(unzip -Zt "$book" | awk '{printf "%.0f", $3 / 1e6}')
  tool_s=$(cut -d' ' -f1 "$work/tool" | median)
  bsdtar_s=$(cut -d' ' -f1 "$work/bsdtar" | median)
  unzip_s=$(cut -d' ' -f1 "$work/unzip" | median)
  tool_kb=$(cut -d' ' -f2 "$work/tool" | largest)
  bsdtar_kb=$(cut -d' ' -f2 "$work/bsdtar" | largest)
  awk -v n="$name" -v e="$entries" -v d="$data_mb" -v t="$tool_s" -v b="$bsdtar_s" -v u="$unzip_s" \
    -v tk="$tool_kb" -v bk="$bsdtar_kb" 'BEGIN {
      printf "%-16s %7d %8s %8.2f %9.2f %8.2f %8.2f %8.2f %6.1f MB %6.1f MB\n", n, e, d, t, b, u,
        (b > 0 ? t / b : 0), (u > 0 ? t / u : 0), tk / 1024, bk / 1024}'
done
echo "tool: vellumark-book extract on $(nproc) cores; /bsdtar and /unzip: its time over theirs (goal: /bsdtar at most 0.50)"
echo "median wall time of $runs rounds after a warm-up, each run into a fresh folder; RSS = largest resident set seen"
