#!/usr/bin/env bash
# Installs what is missing, builds everything in build/, builds the sample book with the viewer
# and opens it. Without a display ($DISPLAY empty) the book runs under a private Xvfb until its
# first page has loaded; a screenshot of it is saved and its path printed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_BUILD_VIEWER=ON
cmake --build build -j "$(nproc)"

book=$(examples/build-sample.sh build/vellumark build | tail -n 1)
build/tools/vellumark-book list "$book"

if [ -n "${DISPLAY:-}" ]; then
  exec "$book"
fi

work=$(mktemp -d)
xvfb_pid=
viewer_pid=
cleanup() {
  # The viewer ends on SIGTERM like on Exit: it removes its private folder.
  if [ -n "$viewer_pid" ] && kill -0 "$viewer_pid" 2>/dev/null; then
    kill "$viewer_pid"
    wait "$viewer_pid" 2>/dev/null || true
  fi
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r -t 20 display_number <"$work/display"
export DISPLAY=":$display_number"

VELLUMARK_STARTUP_TIMING=1 GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 "$book" 2>"$work/viewer.log" &
viewer_pid=$!

# The viewer marks the first page's load-finished on stderr.
for _ in $(seq 1 300); do
  grep -q "vellumark-timing page loaded" "$work/viewer.log" && break
  kill -0 "$viewer_pid" 2>/dev/null || break
  sleep 0.1
done
if ! grep -q "vellumark-timing page loaded" "$work/viewer.log"; then
  echo "the sample book did not show its first page; the viewer said:" >&2
  cat "$work/viewer.log" >&2
  exit 1
fi
# Loaded is not yet painted, and a busy machine paints late: the sample's first page is blue, so
# wait (at most 20 s) until the middle of the screen, which the page covers, is no longer grey.
screenshot="$PWD/build/examples/sample-book.png"
for _ in $(seq 1 40); do
  import -window root "$screenshot"
  centre=$(convert "$screenshot" -format '%[fx:int(255*p{w/2,h/2}.r)] %[fx:int(255*p{w/2,h/2}.b)]' info:)
  read -r red blue <<<"$centre"
  ((blue - red > 64)) && break
  sleep 0.5
done
echo "The sample book's first page: $screenshot"
