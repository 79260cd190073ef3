#!/usr/bin/env bash
# What books of deep and long names cost the viewer: 60,000 entries at folder depth 125 and 150,000
# names of 250 bytes, each opened, left until written whole, and closed with Exit. Prints the
# viewer's peak memory and its time to close; goals: under 400 MB, within 5 s.
#
#   bench/deep_names.sh [BUILD_DIR [ARGUMENT...]]
#
# BUILD_DIR (default build-bench) is configured as a release build with the viewer. ARGUMENTs go to
# deep_names.py before the viewer: --scale 0.1 for a tenth of the entries, or another build's viewer
# (main's, say) to measure side by side with this one. Runs under a private Xvfb when there is no
# display. Not a test: it prints figures.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLUMARK_BUILD_TESTS=OFF \
  -DVELLUMARK_BUILD_VIEWER=ON -DVELLUMARK_BUILD_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target vellumark >/dev/null

python3 bench/deep_names.py "${@:2}" "$build/vellumark"
