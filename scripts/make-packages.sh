#!/usr/bin/env bash
# Builds the Debian package of the viewer, the book tool, the manual pages and the desktop's files,
# and prints its path.
#
#   scripts/make-packages.sh [BUILD_DIR]
#
# BUILD_DIR (default: build) is configured with the viewer when it is not yet, and built; CPack's
# DEB generator then packs what `cmake --install` installs, under /usr, with the dependencies that
# dpkg-shlibdeps finds in the programs (dpkg-dev must be installed). The package lands in
# BUILD_DIR/packages. Try it on a fresh system with scripts/check-package-machine.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

for tool in cmake cpack dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install cmake dpkg-dev)" >&2
    exit 1
  fi
done
# Each step is quiet unless it fails; then its whole output is shown.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
quietly() {
  "$@" >"$log" 2>&1 || {
    cat "$log" >&2
    echo "$0: failed: $*" >&2
    exit 1
  }
}

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  quietly cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMARK_BUILD_VIEWER=ON \
    -DVELLUMARK_BUILD_TESTS=OFF "${launcher[@]}"
fi
if ! grep -q '^VELLUMARK_BUILD_VIEWER:BOOL=ON' "$build/CMakeCache.txt"; then
  echo "$0: $build is configured without the viewer; use another BUILD_DIR" >&2
  exit 1
fi
quietly cmake --build "$build" --target vellumark vellumark-book manual-pages package-changelog -j"$(nproc)"
rm -f "$build"/packages/vellumark_*.deb
quietly cpack -G DEB --config "$build/CPackConfig.cmake"
package=$(ls "$build"/packages/vellumark_*.deb)
realpath "$package"
