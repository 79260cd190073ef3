#!/usr/bin/env bash
# Checks the Debian package the way an author meets it: on a fresh Debian bookworm (debootstrap,
# minbase variant), `apt-get install ./PACKAGE.deb` must pull in everything the programs need; the
# installed vellumark-book then builds a small book there, and the book must show its first page
# under Xvfb inside that system. A screenshot of the page is saved.
#
#   scripts/check-package-machine.sh PACKAGE.deb [ROOT] [SCREENSHOT]
#
# Needs root (debootstrap, chroot, mounts) and the network to the Debian mirror that this
# machine's apt sources name, so the test command does not run it. ROOT (default: a new folder
# under $TMPDIR) is bootstrapped when it holds no system yet; give a fresh one, since a system
# that already has the package's dependencies proves nothing. SCREENSHOT defaults to
# package-machine.png in the current folder. Make the package with scripts/make-packages.sh.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 3 ]; then
  echo "usage: $0 PACKAGE.deb [ROOT] [SCREENSHOT]" >&2
  exit 2
fi
package=$(realpath "$1")
root=${2:-$(mktemp -d "${TMPDIR:-/tmp}/vellumark-package.XXXXXX")}
screenshot=$(realpath -m "${3:-package-machine.png}")

# shellcheck source=lib/debian-root.sh
source "$(dirname "$0")/lib/debian-root.sh"
require_chroot_tools
if [ ! -f "$package" ]; then
  echo "$0: no package at $1" >&2
  exit 1
fi

bootstrap_root "$root"
enter_root "$root"
# Xvfb only runs the check; everything the programs need must come from the package's own
# dependencies.
mkdir -p "$root/tmp/package"
install -m 0644 "$package" "$root/tmp/package/"
apt_install_in "$root" "/tmp/package/$(basename "$package")" xvfb
echo "== installed by the package:"
chroot "$root" dpkg -L vellumark | grep -E '/bin/|/man/' || true
echo "== libraries the programs need that the system does not have:"
missing=$(chroot "$root" sh -c 'ldd /usr/bin/vellumark /usr/bin/vellumark-book' | grep 'not found' || true)
echo "${missing:-(none)}"

mkdir -p "$root/tmp/author/pages"
cat >"$root/tmp/author/pages/index.html" <<'PAGE'
<html><head><title>Installed</title></head>
<body style="margin:0;background:#2e7d32;color:white;font:32px sans-serif">
<p>A book built by the installed vellumark-book.</p>
</body></html>
PAGE
echo "== vellumark-book build (installed) inside $root"
chroot "$root" vellumark-book build /tmp/author/pages -o /tmp/author/book --set "Window.Caption=Package check"

if ! run_book_in "$root" /tmp/author/book "$screenshot"; then
  echo "FAIL: the book built by the installed package did not show its first page on a bare $debian_suite"
  exit 1
fi
echo "PASS: apt-get installed $(basename "$package") with what it needs on a bare $debian_suite, and its book opened"
