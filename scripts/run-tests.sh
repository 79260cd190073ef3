#!/usr/bin/env bash
# Installs what is missing, checks the house rules (scripts/check.sh), then builds and runs every
# test (building every benchmark program too, without running them): the unit and end-to-end tests, the unit tests again under AddressSanitizer + UBSan, and the
# fuzz targets for a minute each.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

# Each step says how long it took, so the command's time can be read step by step.
step_started=$SECONDS
step_name="set-up"
step() {
  echo "== ($step_name took $((SECONDS - step_started)) s)"
  step_started=$SECONDS
  step_name=$1
  echo "== $1"
}

scripts/install-deps.sh

# Where ccache is installed (it is not needed), builds of a tree already built elsewhere take
# seconds rather than minutes.
launcher=()
if command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  # Paths inside the tree count relative to it, and the build folder's own path is left out, so a
  # clone in another folder finds the same cache (its debug information may then name the folder
  # the cached object was built in).
  export CCACHE_BASEDIR=$PWD CCACHE_NOHASHDIR=1
fi

# Configuring writes the compile_commands.json that the check's clang-tidy step reads.
# The benchmark programs are built (not run) too, so none of them can stop compiling unnoticed.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_WERROR=ON \
  -DVELLUMARK_BUILD_TESTS=ON -DVELLUMARK_BUILD_VIEWER=ON -DVELLUMARK_BUILD_BENCH=ON "${launcher[@]}"
step "house rules"
scripts/check.sh --build-dir build

step "build (warnings are errors)"
cmake --build build -j "$jobs"
step "unit and end-to-end tests"
ctest --test-dir build --output-on-failure -j "$jobs" --output-junit "$logs/main.xml"

step "sanitizer build and unit tests (AddressSanitizer + UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELLUMARK_WERROR=ON \
  -DVELLUMARK_SANITIZE=ON -DVELLUMARK_BUILD_VIEWER=OFF -DVELLUMARK_BUILD_TESTS=ON -DVELLUMARK_BUILD_BENCH=OFF \
  "${launcher[@]}"
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit --output-junit "$logs/asan.xml"

step "fuzzing"
scripts/run-fuzz.sh 60
step "totals"

# The totals of both test runs, from the reports ctest wrote.
python3 - "$logs/main.xml" "$logs/asan.xml" <<'EOF'
import sys
import xml.etree.ElementTree as ET

passed = failed = skipped = 0
for report in sys.argv[1:]:
    for case in ET.parse(report).getroot().iter("testcase"):
        status = case.get("status")
        if status == "run":
            passed += 1
        elif status in ("notrun", "disabled"):
            skipped += 1
        else:
            failed += 1
print(f"all test runs: {passed} passed, {failed} failed, {skipped} not run")
sys.exit(1 if failed else 0)
EOF
