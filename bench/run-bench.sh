#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench) and runs every one of them, then every other
# bench/*.sh script. The HTML corpus comes from Debian's python3-doc, installed when missing.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ ! -d /usr/share/doc/python3-doc/html ]; then
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends python3-doc
fi

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_BENCH=ON \
  -DVELLUMARK_BUILD_VIEWER=OFF -DVELLUMARK_BUILD_TESTS=OFF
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
