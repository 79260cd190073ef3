#!/usr/bin/env bash
# Keeps the house rules that a compiler does not:
#   format   every tracked C++ file is as the committed .clang-format lays it out;
#   layers   no module includes one on its own level or above it (the list below), and only
#            src/wx/ sees the toolkit;
#   tidy     clang-tidy with the committed .clang-tidy finds nothing in any file of the build's
#            compile_commands.json.
#
#   scripts/check.sh [--build-dir DIR] [--skip-tidy]
#
# DIR (default: build) must hold compile_commands.json for the tidy step. --skip-tidy leaves out
# the slow step, for a quick look before a commit. Exits non-zero when any rule is broken.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=build
skip_tidy=no
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) build_dir=$2; shift 2 ;;
    --skip-tidy) skip_tidy=yes; shift ;;
    *) echo "usage: $0 [--build-dir DIR] [--skip-tidy]" >&2; exit 2 ;;
  esac
done

# The modules of src/ and tools/ from the bottom up; a module may include its own headers and
# those of modules on lower lines only.
layers=(
  "ui support"
  "archive protect instance browser_control"
  "references"
  "search app"
  "wx tools"
)

failed=0
fail() {
  echo "$*" >&2
  failed=1
}

# Every tool a step calls, with the Debian package that brings it. A missing tool ends the check
# before any step runs: a step that cannot run has checked nothing, so it must not pass.
tools=("git git" "clang-format clang-format" "python3 python3" "xargs findutils")
if [ "$skip_tidy" = no ]; then
  tools+=("clang-tidy clang-tidy")
fi
missing=0
for entry in "${tools[@]}"; do
  tool=${entry%% *} package=${entry#* }
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "check: $tool is missing (apt-get install $package, or run scripts/install-deps.sh)" >&2
    missing=1
  fi
done
if [ "$missing" -ne 0 ]; then
  echo "check: FAILED" >&2
  exit 1
fi

# Tracked files, so that build trees and scratch files are never looked at.
tracked_cpp() {
  git ls-files -- '*.cpp' '*.h' '*.h.in'
}

echo "== format"
mapfile -t cpp_files < <(tracked_cpp)
# An empty list would make every step pass vacuously (outside a clone, or with nothing tracked).
if [ ${#cpp_files[@]} -eq 0 ]; then
  echo "check: git ls-files lists no tracked C++ file in $PWD (run it in a git clone of the tree)" >&2
  echo "check: FAILED" >&2
  exit 1
fi
if ! clang-format --dry-run --Werror "${cpp_files[@]}"; then
  fail "format: the files above differ from .clang-format's layout (fix: clang-format -i FILE)"
fi

echo "== layers"
declare -A level_of
for i in "${!layers[@]}"; do
  for module in ${layers[$i]}; do
    level_of[$module]=$i
  done
done
mapfile -t layered_files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h')
for file in "${layered_files[@]}"; do
  case $file in src/*) module=${file#src/} module=${module%%/*} ;; *) module=tools ;; esac
  if [ -z "${level_of[$module]:-}" ]; then
    fail "layers: $file: module $module is not in the layer list of scripts/check.sh"
  fi
done
# FILE:LINE:#include "MODULE/...": a module's own headers and the headers next to a file (no
# folder) are always fine.
while IFS=: read -r file line text; do
  case $file in src/*) module=${file#src/} module=${module%%/*} ;; *) module=tools ;; esac
  target=${text#*\"} target=${target%%\"*}
  used=${target%%/*}
  if [[ $target == *..* ]]; then
    fail "layers: $file:$line includes $target: name headers from src/, without '..'"
    continue
  fi
  [ "$used" = "$module" ] && continue
  level=${level_of[$module]:-}
  used_level=${level_of[$used]:-}
  [ -n "$level" ] && [ -n "$used_level" ] || continue
  if [ "$used_level" -ge "$level" ]; then
    fail "layers: $file:$line includes $target: $module may not depend on $used"
  fi
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "${layered_files[@]}")
while IFS=: read -r file line _; do
  case $file in
    src/wx/*) ;;
    *) fail "layers: $file:$line includes the toolkit, which only src/wx/ may see" ;;
  esac
done < <(grep -nHE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<wx/' "${layered_files[@]}")

if [ "$skip_tidy" = no ]; then
  echo "== tidy"
  database=$build_dir/compile_commands.json
  if [ ! -f "$database" ]; then
    fail "tidy: no $database (configure the build first)"
  else
    # Each tracked translation unit once (not the generated ones in the build tree).
    mapfile -t units < <(python3 - "$database" "$PWD" <<'EOF2'
import json, os, subprocess, sys
tracked = set(subprocess.run(["git", "ls-files", "--", "*.cpp"], capture_output=True, text=True,
                             check=True).stdout.split())
seen = set()
for entry in json.load(open(sys.argv[1])):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), sys.argv[2])
    if path in tracked and path not in seen:
        seen.add(path)
        print(path)
EOF2
)
    tidy_log=$(mktemp)
    trap 'rm -f "$tidy_log"' EXIT
    if ! printf '%s\0' "${units[@]}" |
      xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build_dir" --quiet --warnings-as-errors='*' \
        --extra-arg=-Wno-unknown-warning-option \
        >"$tidy_log" 2>&1; then
      grep -v -e '^[0-9]* warnings\? generated' -e '^Suppressed [0-9]* warnings' \
        -e '^Use -header-filter' "$tidy_log" >&2 || true
      fail "tidy: clang-tidy found the problems above"
    fi
  fi
fi

if [ "$failed" -ne 0 ]; then
  echo "check: FAILED" >&2
  exit 1
fi
echo "check: passed"
