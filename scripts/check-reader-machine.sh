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

# shellcheck source=lib/debian-root.sh
source "$(dirname "$0")/lib/debian-root.sh"
require_chroot_tools
if [ ! -f "$book" ]; then
  echo "$0: no book at $1" >&2
  exit 1
fi

bootstrap_root "$root"
enter_root "$root"

apt_install_in "$root" "${packages[@]}"

mkdir -p "$root/opt/book"
install -m 0755 "$book" "$root/opt/book/book"
echo "== libraries the book needs that the system does not have:"
missing=$(chroot "$root" ldd /opt/book/book | grep 'not found' || true)
echo "${missing:-(none)}"
echo "== libsodium linked dynamically:"
chroot "$root" ldd /opt/book/book | grep -i sodium || echo "(no)"

status=0
run_book_in "$root" /opt/book/book "$screenshot" || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: the book did not show its first page on a bare $debian_suite with ${packages[*]}"
  exit 1
fi
echo "PASS: the book showed its first page on a bare $debian_suite with ${packages[*]}"
