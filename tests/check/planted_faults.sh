#!/usr/bin/env bash
# Proves that scripts/check.sh catches what it is for: in a throw-away copy of the tracked tree it
# must pass as the tree stands, then fail on each planted fault, one at a time.
#
#   tests/check/planted_faults.sh [SOURCE_DIR]
set -euo pipefail
source_dir=$(realpath "${1:-$(dirname "$0")/../..}")
copy=$(mktemp -d)
trap 'rm -rf "$copy"' EXIT

git -C "$source_dir" ls-files -z | (cd "$source_dir" && xargs -0 cp --parents -t "$copy")
cd "$copy"
git init -q .
git add -A
git -c user.name=check -c user.email=check@localhost commit -qm tree

failures=0
# expect LABEL [MESSAGE]: runs the check (without clang-tidy, which needs a build), with the PATH in
# $check_path when that is set. Without MESSAGE
# it must pass; with it, it must fail and say MESSAGE, so that a failure for another reason (a
# broken script) does not count.
expect() {
  local label=$1 message=${2:-} output status=0
  output=$(PATH=${check_path:-$PATH} scripts/check.sh --skip-tidy 2>&1) || status=$?
  if [ -z "$message" ] && [ $status -eq 0 ]; then
    echo "ok: $label: passes"
  elif [ -n "$message" ] && [ $status -ne 0 ] && grep -qF -- "$message" <<<"$output"; then
    echo "ok: $label: fails with: $(grep -F -- "$message" <<<"$output" | head -n 1)"
  else
    echo "FAIL: $label: expected ${message:+a failure saying }${message:-a pass}; the check said:"
    echo "$output"
    failures=$((failures + 1))
  fi
  # Back to the tracked tree for the next case.
  git reset -q --hard && git clean -qfd
}

expect "the tree as committed"

# A misformatted tracked file: two statements on one line.
printf '%s\n' 'namespace vellumark { int  Planted() { int a=1; return a; } }' >>src/support/home_folder.cpp
git add src/support/home_folder.cpp
expect "misformatted tracked file" "format: "

# Upward includes: the bottom reaching the top, a middle module reaching a higher one.
for planted in 'src/support/home_folder.cpp:app/tform1.h' 'src/archive/extract.cpp:search/tform2.h' \
  'src/protect/scrambler.cpp:protect/../app/tform1.h' 'src/wx/logo_view.cpp:../tools/book/book_file.h'; do
  file=${planted%%:*}
  header=${planted#*:}
  sed -i "1i #include \"$header\"" "$file"
  expect "$file includes $header" "layers: $file:1 includes $header"
done

# Sideways: two modules on one level.
sed -i '1i #include "instance/unix_socket.h"' src/archive/extract.cpp
expect "sideways include between modules of one level" "archive may not depend on instance"

# The toolkit outside src/wx/.
sed -i '1i #include <wx/string.h>' src/app/tform1.cpp
expect "toolkit header outside src/wx/" "src/app/tform1.cpp:1 includes the toolkit"

# A new module that the layer list does not know.
mkdir -p src/unlisted
printf '%s\n' '#pragma once' >src/unlisted/thing.h
git add src/unlisted/thing.h
expect "module missing from the layer list" "module unlisted is not in the layer list"

# A tool the check needs is missing: a PATH that holds every program of this machine but that one.
without_tool() {
  local tool=$1 dir folder program
  dir=$(mktemp -d)
  for folder in /usr/local/bin /usr/bin /bin; do
    for program in "$folder"/*; do
      [ -e "$dir/${program##*/}" ] || ln -s "$program" "$dir/${program##*/}"
    done
  done
  rm -f "$dir/$tool" "$dir/$tool"-[0-9]*
  echo "$dir"
}
for planted in clang-format:clang-format git:git; do
  tool=${planted%%:*}
  package=${planted#*:}
  bare=$(without_tool "$tool")
  check_path=$bare expect "a PATH without $tool" "check: $tool is missing (apt-get install $package"
  rm -rf "$bare"
done

# Nothing tracked: the format and layer steps would look at no file at all.
git rm -r -q --cached .
expect "no tracked file" "git ls-files lists no tracked C++ file"

if [ $failures -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all cases passed"
