#!/usr/bin/env bash
# Checks that a book opens on a reader's machine that has nothing but the one runtime package the
# README names: a fresh Debian bookworm (debootstrap, minbase variant) with libwxgtk-webview3.2-1
# and Xvfb added. The book is started inside that system under its own Xvfb; the check passes when
# the first page reports loaded, and a screenshot of it is saved.
#
#   scripts/check-reader-machine.sh BOOK [ROOT] [SCREENSHOT]
#
# Needs root (debootstrap, chroot, mounts) and the network to the Debian mirror that this
# machine's apt sources name. ROOT (default: a new folder under $TMPDIR) is kept and reused when
# it already holds the bootstrapped system, so a second run skips the download. SCREENSHOT
# (default: reader-machine.png in the current folder) receives the first page as a PNG.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 BOOK [ROOT] [SCREENSHOT]" >&2
  exit 2
fi
book=$(realpath "$1")
root=${2:-$(mktemp -d "${TMPDIR:-/tmp}/vellumark-reader.XXXXXX")}
screenshot=$(realpath -m "${3:-reader-machine.png}")
packages=(libwxgtk-webview3.2-1 xvfb)

if [ "$(id -u)" -ne 0 ]; then
  echo "$0: must run as root (debootstrap, chroot and mounts)" >&2
  exit 1
fi
for tool in debootstrap chroot unshare convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install debootstrap util-linux imagemagick)" >&2
    exit 1
  fi
done
if [ ! -f "$book" ]; then
  echo "$0: no book at $1" >&2
  exit 1
fi

# shellcheck source=lib/debian-root.sh
source "$(dirname "$0")/lib/debian-root.sh"
bootstrap_root "$root"
enter_root "$root"

echo "== apt-get install ${packages[*]} (no recommended packages)"
chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
chroot "$root" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y -q --no-install-recommends "${packages[@]}" >"$root.apt.log" 2>&1 || {
  tail -n 20 "$root.apt.log" >&2
  exit 1
}

mkdir -p "$root/opt/book"
install -m 0755 "$book" "$root/opt/book/book"
echo "== libraries the book needs that the system does not have:"
missing=$(chroot "$root" ldd /opt/book/book | grep 'not found' || true)
echo "${missing:-(none)}"
echo "== libsodium linked dynamically:"
chroot "$root" ldd /opt/book/book | grep -i sodium || echo "(no)"

# Inside its own network namespace the system's Xvfb cannot meet another X server on this machine
# (abstract sockets are per namespace), so display :1 is always free there.
rm -rf "$root/tmp/reader"
mkdir -p "$root/tmp/reader"
cat >"$root/tmp/reader/run.sh" <<'EOF'
#!/bin/sh
set -u
cd /tmp/reader
mkdir -p fb runtime config
chmod 700 runtime
Xvfb :1 -screen 0 1024x768x24 -fbdir /tmp/reader/fb -nolisten tcp >xvfb.log 2>&1 &
xvfb=$!
i=0
while [ ! -S /tmp/.X11-unix/X1 ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i + 1)); done
HOME=/tmp/reader DISPLAY=:1 XDG_RUNTIME_DIR=/tmp/reader/runtime XDG_CONFIG_HOME=/tmp/reader/config \
  VELLUMARK_STARTUP_TIMING=1 GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 /opt/book/book 2>viewer.log &
viewer=$!
status=1
i=0
while [ $i -lt 600 ]; do
  if grep -q "vellumark-timing page loaded" viewer.log; then status=0; break; fi
  kill -0 $viewer 2>/dev/null || break
  sleep 0.1
  i=$((i + 1))
done
sleep 2 # the page has loaded; give it time to paint
cp fb/Xvfb_screen0 screen.xwd
kill $viewer 2>/dev/null
wait $viewer 2>/dev/null
kill $xvfb 2>/dev/null
wait $xvfb 2>/dev/null
exit $status
EOF
chmod 755 "$root/tmp/reader/run.sh"

echo "== starting the book under Xvfb inside $root"
status=0
unshare --net chroot "$root" /tmp/reader/run.sh || status=$?
if [ -f "$root/tmp/reader/screen.xwd" ]; then
  convert "xwd:$root/tmp/reader/screen.xwd" "$screenshot"
  echo "screenshot: $screenshot"
fi
echo "== viewer output:"
cat "$root/tmp/reader/viewer.log"
if [ "$status" -ne 0 ]; then
  echo "FAIL: the book did not show its first page on a bare $debian_suite with ${packages[*]}"
  exit 1
fi
echo "PASS: the book showed its first page on a bare $debian_suite with ${packages[*]}"
