#!/usr/bin/env bash
# Builds the benchmarks with the viewer (Release, in build-bench) and runs every one of them, then
# every other bench/*.sh script, which build what they measure in the same folder (among them
# phrase_search.sh: vellumark-book search against grep -rliF on the python3-doc book; phrase_list.sh:
# the viewer's list of pages holding a phrase against grep -rliF on a 730 MB tree, and how soon its
# first row shows on python3-doc; extraction.sh:
# vellumark-book extract against bsdtar and unzip; big_book_first_page.sh: the first page of a
# 730 MB book against a 67 MB one; inflate_bench: the decoder against zlib and libdeflate). The HTML corpus
# comes from Debian's python3-doc, installed when missing, as are the programs the scripts use.
set -euo pipefail
cd "$(dirname "$0")/.."

need_packages=()
[ -d /usr/share/doc/python3-doc/html ] || need_packages+=(python3-doc)
[ -x /usr/bin/time ] || need_packages+=(time)
command -v unzip >/dev/null || need_packages+=(unzip)
command -v bsdtar >/dev/null || need_packages+=(libarchive-tools)
if [ -z "${DISPLAY:-}" ] && ! command -v Xvfb >/dev/null; then need_packages+=(xvfb); fi
if ((${#need_packages[@]})); then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${need_packages[@]}"
fi

# The start-up scripts run the viewer, so this folder has it too.
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_BENCH=ON \
  -DVELLUMARK_BUILD_VIEWER=ON -DVELLUMARK_BUILD_TESTS=OFF
cmake --build build-bench -j "$(nproc)"

failed=()
for program in build-bench/bench/*_bench; do
  [ -x "$program" ] || continue
  name=$(basename "$program")
  # Google Benchmark programs list their cases; a program that wants arguments of its own is
  # left to the bench script that drives it.
  if ! "$program" --benchmark_list_tests=true >/dev/null 2>&1; then
    echo "-- $name is run by its own script"
    continue
  fi
  echo "== $name"
  "$program" "$@" || failed+=("$name")
done

for script in bench/*.sh; do
  [ "$(basename "$script")" = "run-bench.sh" ] && continue
  echo "== $(basename "$script")"
  bash "$script" || failed+=("$(basename "$script")")
done

if ((${#failed[@]})); then
  echo "failed: ${failed[*]}"
  exit 1
fi
