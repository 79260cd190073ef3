#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test: the unit and end-to-end tests,
# the unit tests again under AddressSanitizer + UBSan, and the fuzz targets for a minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

scripts/install-deps.sh

echo "== build and test (warnings are errors)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_WERROR=ON \
  -DVELLUMARK_BUILD_TESTS=ON -DVELLUMARK_BUILD_VIEWER=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" | tee "$logs/main.txt"

echo "== unit tests under AddressSanitizer + UBSan"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLUMARK_WERROR=ON \
  -DVELLUMARK_SANITIZE=ON -DVELLUMARK_BUILD_VIEWER=OFF -DVELLUMARK_BUILD_TESTS=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit | tee "$logs/asan.txt"

echo "== fuzzing"
scripts/run-fuzz.sh 60

# ctest stopped the script above on any failure, so every counted test passed.
total=$(sed -n 's/.*tests failed out of \([0-9]*\).*/\1/p' "$logs/main.txt" "$logs/asan.txt" |
  awk '{ n += $1 } END { print n + 0 }')
echo "all test runs: ${total} passed, 0 failed"
