#!/usr/bin/env bash
# Installs, with apt-get, whatever of the build and test dependencies this machine lacks.
set -euo pipefail

# What scripts/run-sample.sh, scripts/run-tests.sh and scripts/check.sh call, and what they
# build with; the README lists the same.
packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-dev
  git clang-format clang-tidy
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libdeflate-dev libsodium-dev
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libwebkit2gtk-4.0-dev
  zip unzip python3
  xvfb xauth xdotool x11-utils imagemagick openbox xclip poppler-utils
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  weston
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
