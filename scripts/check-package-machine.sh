#!/usr/bin/env bash
# Checks the Debian package the way an author and a reader meet it. First lintian, on this machine,
# must find no error in it. Then, on a fresh Debian bookworm (debootstrap, minbase variant),
# `apt-get install ./PACKAGE.deb` must pull in everything the programs need; the desktop must open
# a .vmbook with the viewer (`xdg-mime query default` names its desktop entry); the installed
# vellumark-book builds a small book there, as a program and as the archive alone, and the
# installed viewer must show the archive's first page under Xvfb inside that system. A screenshot
# of the page is saved.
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
if ! command -v lintian >/dev/null; then
  echo "$0: lintian is missing (apt-get install lintian)" >&2
  exit 1
fi

echo "== lintian $(basename "$package")"
lintian_status=0
lintian --fail-on error "$package" || lintian_status=$?
if [ "$lintian_status" -ne 0 ]; then
  echo "FAIL: lintian reports errors in $(basename "$package")"
  exit 1
fi
echo "lintian: no error"

bootstrap_root "$root"
enter_root "$root"
# Xvfb only runs the check, and xdg-utils, shared-mime-info and desktop-file-utils are what every
# desktop has (the package recommends the last two); everything the programs need must come from
# the package's own dependencies.
mkdir -p "$root/tmp/package"
install -m 0644 "$package" "$root/tmp/package/"
apt_install_in "$root" "/tmp/package/$(basename "$package")" xvfb xdg-utils shared-mime-info desktop-file-utils
echo "== installed by the package:"
chroot "$root" dpkg -L vellumark | grep -E '/bin/|/man/|/share/(applications|mime|metainfo|icons|doc)/' || true
echo "== the desktop's view of a .vmbook:"
if ! chroot "$root" sh -c 'grep -h vmbook /usr/share/mime/globs2'; then
  echo "FAIL: the MIME database has no .vmbook glob (is desktop/vellumark.xml well-formed?)"
  exit 1
fi
default=$(chroot "$root" env XDG_DATA_DIRS=/usr/share xdg-mime query default application/x-vellumark-book || true)
echo "xdg-mime query default application/x-vellumark-book: ${default:-(none)}"
if [ "$default" != "org.vellumark.Vellumark.desktop" ]; then
  echo "FAIL: the desktop does not open a .vmbook with the viewer"
  exit 1
fi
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
chroot "$root" vellumark-book build /tmp/author/pages -o /tmp/author/book.vmbook --archive \
  --set "Window.Caption=Package check"
ls -l "$root/tmp/author/book" "$root/tmp/author/book.vmbook"

if ! run_book_in "$root" /usr/bin/vellumark "$screenshot" /tmp/author/book.vmbook; then
  echo "FAIL: the installed viewer did not show the first page of the .vmbook on a bare $debian_suite"
  exit 1
fi
echo "PASS: apt-get installed $(basename "$package") with what it needs on a bare $debian_suite; the desktop" \
  "opens a .vmbook with the viewer, and the installed viewer opened one"
