#!/usr/bin/env bash
# Builds the sample book from examples/book with the given viewer program.
#
#   examples/build-sample.sh VIEWER [BUILD_DIR]
#
# BUILD_DIR (default: build) is a configured build folder holding tools/vellumark-book; the book
# is written to BUILD_DIR/examples/sample-book and its path printed on the last line. The page
# secret.htm is stored in the encrypted page format.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 VIEWER [BUILD_DIR]" >&2
  exit 2
fi
viewer=$1
build_dir=${2:-"$here/../build"}
tool="$build_dir/tools/vellumark-book"
if [ ! -x "$tool" ]; then
  echo "$0: no book tool at $tool; build the target vellumark-book first" >&2
  exit 1
fi

mkdir -p "$build_dir/examples"
book="$build_dir/examples/sample-book"
"$tool" build "$here/book" -o "$book" --viewer "$viewer" --encrypt secret.htm
echo "$book"
