#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for the given number of seconds
# (default 60) on a copy of its seed corpus. Any finding fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLUMARK_BUILD_FUZZ=ON -DVELLUMARK_BUILD_VIEWER=OFF -DVELLUMARK_BUILD_TESTS=OFF
cmake --build build-fuzz -j "$(nproc)"

for target in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds="tests/fuzz/corpus/${name#fuzz_}"
  # A target without its seeds would start from nothing and find far less in the same time.
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
    echo "run-fuzz.sh: no seed corpus for $name in $seeds" >&2
    exit 1
  fi
  corpus=$(mktemp -d)
  cp -r "$seeds/." "$corpus/"
  echo "-- $name for ${seconds}s"
  (cd "$corpus" && "$OLDPWD/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
     -print_final_stats=1 "$corpus")
  rm -rf "$corpus"
done
