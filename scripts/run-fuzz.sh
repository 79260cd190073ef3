#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs every one of them for SECONDS (default 60).
#
#   scripts/run-fuzz.sh [SECONDS] [CORPUS_FOLDER]
#
# Without CORPUS_FOLDER each target starts from its committed seed corpus and what it finds is
# thrown away (the quick run of scripts/run-tests.sh). With it, each target keeps its corpus in
# CORPUS_FOLDER/NAME: a run starts from the seeds and everything earlier runs kept, and at its end
# the corpus is merged back (reduced to the inputs that reach something new), so long runs build on
# each other. The committed seeds are only read. Findings (crash-, leak-, timeout-, oom- files) go
# to CORPUS_FOLDER/findings/NAME, or to a temporary folder that is kept when something was found.
#
# The targets run side by side, FUZZ_JOBS at a time (default: one per core), so SECONDS is each
# target's time, not the whole run's. Prints per target its executions, its corpus size and its
# findings; the full output of a target is shown only when it found something. Every target runs
# even when another one found something; the exit status is non-zero when any did.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
kept=${2:-}
case $seconds in
  '' | *[!0-9]* | 0)
    echo "run-fuzz.sh: SECONDS must be a whole number above 0, not '$seconds'" >&2
    exit 2
    ;;
esac

launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLUMARK_BUILD_FUZZ=ON -DVELLUMARK_BUILD_VIEWER=OFF -DVELLUMARK_BUILD_TESTS=OFF "${launcher[@]}" >/dev/null
cmake --build build-fuzz -j "$(nproc)"

if [ -n "$kept" ]; then
  mkdir -p "$kept"
  kept=$(realpath "$kept")
  findings_root="$kept/findings"
else
  findings_root=$(mktemp -d "${TMPDIR:-/tmp}/vellumark-fuzz-findings.XXXXXX")
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumark-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT

files_in() { find "$1" -maxdepth 1 -type f | wc -l; }
bytes_in() { du -sb "$1" | cut -f1; }

# Runs one target and merges its corpus; what it prints goes to $work/NAME.report, its summary line
# to $work/NAME.line, and a marker $work/NAME.found when it found something or failed.
fuzz_target() {
  local target=$1 name seeds corpus findings log started status merged executions finding_files count line
  name=$(basename "$target")
  seeds=$(realpath -m "tests/fuzz/corpus/${name#fuzz_}")
  if [ -n "$kept" ]; then
    corpus="$kept/$name"
  else
    corpus="$work/$name"
  fi
  findings="$findings_root/$name"
  mkdir -p "$corpus" "$findings"
  log="$work/$name.log"

  started=$(($(files_in "$corpus") + $(files_in "$seeds")))
  echo "-- $name for ${seconds}s, from $started inputs (kept and seeds)"
  # New inputs go to the first folder only; the seeds are read alongside it.
  status=0
  (cd "$work" && "$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
     -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" "$seeds") >"$log" 2>&1 || status=$?

  if [ -n "$kept" ] && [ "$status" -eq 0 ]; then
    # The merge keeps the inputs of both folders that add coverage, so the seeds' share is kept too.
    merged="$work/$name.merged"
    mkdir -p "$merged"
    if (cd "$work" && "$target" -merge=1 -rss_limit_mb=2048 -timeout=10 "$merged" "$corpus" "$seeds") \
         >"$log.merge" 2>&1; then
      rm -rf "$corpus"
      mv "$merged" "$corpus"
    else
      echo "run-fuzz.sh: merging $name's corpus failed; kept it unmerged (log: see below)"
      tail -n 20 "$log.merge"
    fi
  fi

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  finding_files=$(find "$findings" -maxdepth 1 -type f \
    \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | sort)
  count=0
  if [ -n "$finding_files" ]; then
    count=$(printf '%s\n' "$finding_files" | wc -l)
  fi
  line=$(printf '%-20s %12s executions  corpus %6s files %10s bytes  findings %s' "$name" \
    "${executions:-?}" "$(files_in "$corpus")" "$(bytes_in "$corpus")" "$count")

  if [ "$status" -ne 0 ] || [ "$count" -ne 0 ]; then
    touch "$work/$name.found"
    line="$line  FAILED (exit $status)"
    echo "   $name found something or failed; its output ends:"
    tail -n 60 "$log" | sed 's/^/   | /'
    if [ -n "$finding_files" ]; then
      printf '%s\n' "$finding_files" | sed 's/^/   finding: /'
    fi
  else
    rmdir "$findings" 2>/dev/null || true
  fi
  echo "   $line"
  echo "$line" >"$work/$name.line"
}

targets=()
for target in build-fuzz/tests/fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  name=$(basename "$target")
  seeds=$(realpath -m "tests/fuzz/corpus/${name#fuzz_}")
  # A target without its seeds would start from nothing and find far less in the same time.
  if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
    echo "run-fuzz.sh: no seed corpus for $name in $seeds" >&2
    exit 1
  fi
  targets+=("$(realpath "$target")")
done

# The targets run side by side, as many at a time as FUZZ_JOBS (default: one per core); each one's
# report is printed whole once it ends, in the order the targets were started.
jobs=${FUZZ_JOBS:-$(nproc)}
case $jobs in
  '' | *[!0-9]* | 0)
    echo "run-fuzz.sh: FUZZ_JOBS must be a whole number above 0, not '$jobs'" >&2
    exit 2
    ;;
esac
running=0
for target in "${targets[@]}"; do
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  fuzz_target "$target" >"$work/$(basename "$target").report" 2>&1 &
  running=$((running + 1))
done
wait

found_any=0
summary=()
for target in "${targets[@]}"; do
  name=$(basename "$target")
  cat "$work/$name.report"
  if [ -f "$work/$name.found" ] || [ ! -f "$work/$name.line" ]; then
    found_any=1
  fi
  if [ -f "$work/$name.line" ]; then
    summary+=("$(cat "$work/$name.line")")
  else
    summary+=("$name: no result (the run ended abnormally)")
  fi
done

echo "-- fuzzing summary (${seconds}s per target${kept:+, corpus kept in $kept})"
printf '   %s\n' "${summary[@]}"
if [ "$found_any" -ne 0 ]; then
  echo "run-fuzz.sh: findings are in $findings_root" >&2
  exit 1
fi
if [ -z "$kept" ]; then
  rm -rf "$findings_root"
else
  rmdir "$findings_root" 2>/dev/null || true
fi
