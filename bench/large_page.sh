#!/usr/bin/env bash
# Time and peak memory of one visit of a large encrypted page (backup, decryption, copy back),
# measured from outside the process with /usr/bin/time.
#
#   bench/large_page.sh [BUILD_DIR] [MEGABYTES...]
#
# BUILD_DIR (default build-bench) must have the benchmarks built (bench/run-bench.sh does that).
# The pages are written under $TMPDIR (default /tmp): 500 MB needs about 1.5 GB free there.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
shift || true
sizes=("$@")
if ((${#sizes[@]} == 0)); then sizes=(50 500); fi
program="$build/bench/large_page_bench"
if [ ! -x "$program" ]; then
  echo "$program is missing: build the benchmarks first (bench/run-bench.sh)" >&2
  exit 1
fi
if [ ! -x /usr/bin/time ]; then
  echo "/usr/bin/time is missing (apt-get install time)" >&2
  exit 1
fi
for size in "${sizes[@]}"; do
  /usr/bin/time -f "  peak resident %M KB, elapsed %e s, user %U s, system %S s" "$program" "$size"
done
