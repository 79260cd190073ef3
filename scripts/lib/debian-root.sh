# shellcheck shell=bash
# Shared by the scripts that try the project on a bare Debian system: sourced, not run.
#   debian_mirror            the Debian archive this machine's apt already uses
#   bootstrap_root ROOT      a bookworm minbase system in ROOT (kept when ROOT already holds one)
#   mount_into ARGS... DIR   mount, and unmount again when the script ends
#   enter_root ROOT          /proc, /sys, /dev and the name servers inside ROOT, for chroot
#   require_chroot_tools     ends the script unless it runs as root with debootstrap, chroot,
#                            unshare and convert at hand
#   apt_install_in ROOT ARGS... apt-get install inside ROOT, without recommended packages
#   run_book_in ROOT BOOK PNG [FILE]   start BOOK (a path inside ROOT; with FILE, BOOK is the
#                               viewer and FILE the book file it opens) under Xvfb there until
#                               its first page shows; a screenshot to PNG

debian_suite=bookworm

# The first URI in apt's sources that serves the main archive (not the security one), in either
# the one-line or the deb822 format.
debian_mirror() {
  local files=() f
  [ -f /etc/apt/sources.list ] && files+=(/etc/apt/sources.list)
  for f in /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk '
    /^[[:space:]]*#/ { next }
    $1 == "deb" {
      for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; break }
      next
    }
    tolower($1) == "uris:" { for (i = 2; i <= NF; i++) print $i }
  ' "${files[@]}" | grep -v -e security -e '^$' | head -n 1
}

bootstrap_root() {
  local root=$1 mirror
  [ -f "$root/etc/debian_version" ] && return 0
  mirror=$(debian_mirror)
  if [ -z "$mirror" ]; then
    echo "no Debian mirror found in /etc/apt/sources.list or /etc/apt/sources.list.d/" >&2
    return 1
  fi
  echo "== debootstrap --variant=minbase $debian_suite from $mirror into $root"
  debootstrap --variant=minbase "$debian_suite" "$root" "$mirror" >"$root.debootstrap.log" 2>&1 || {
    tail -n 20 "$root.debootstrap.log" >&2
    return 1
  }
}

debian_root_mounts=()
unmount_all() {
  local i
  for ((i = ${#debian_root_mounts[@]} - 1; i >= 0; i--)); do
    umount "${debian_root_mounts[$i]}" 2>/dev/null || umount -l "${debian_root_mounts[$i]}" 2>/dev/null || true
  done
  debian_root_mounts=()
}
trap unmount_all EXIT

mount_into() {
  mount "$@"
  debian_root_mounts+=("${@: -1}")
}

enter_root() {
  local root=$1
  mount_into -t proc proc "$root/proc"
  mount_into -t sysfs sysfs "$root/sys"
  mount_into --bind /dev "$root/dev"
  mount_into -t tmpfs tmpfs "$root/dev/shm"
  cp /etc/resolv.conf "$root/etc/resolv.conf"
}

# apt-get update, then apt-get install ARGS... inside ROOT without recommended packages; the
# output goes to ROOT.apt.log and its last lines are shown when it fails.
apt_install_in() {
  local root=$1
  shift
  echo "== apt-get install $* (no recommended packages)"
  chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null
  chroot "$root" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "$@" >"$root.apt.log" 2>&1 || {
    tail -n 20 "$root.apt.log" >&2
    exit 1
  }
}

# Starts BOOK (a path inside ROOT) under Xvfb inside ROOT, without network, until its first page
# reports loaded; saves a screenshot to SCREENSHOT and prints the viewer's output. Returns 0 when
# the page loaded.
run_book_in() {
  local root=$1 book=$2 screenshot=$3
  local given=("${@:4}")
  # Inside its own network namespace the system's Xvfb cannot meet another X server on this
  # machine (abstract sockets are per namespace), so display :1 is always free there.
  rm -rf "$root/tmp/reader"
  mkdir -p "$root/tmp/reader"
  cat >"$root/tmp/reader/run.sh" <<'SCRIPT'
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
  VELLUMARK_STARTUP_TIMING=1 GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1 "$@" 2>viewer.log &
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
SCRIPT
  chmod 755 "$root/tmp/reader/run.sh"
  echo "== starting $book under Xvfb inside $root"
  local status=0
  unshare --net chroot "$root" /tmp/reader/run.sh "$book" "${given[@]}" || status=$?
  if [ -f "$root/tmp/reader/screen.xwd" ]; then
    convert "xwd:$root/tmp/reader/screen.xwd" "$screenshot"
    echo "screenshot: $screenshot"
  fi
  echo "== viewer output:"
  cat "$root/tmp/reader/viewer.log"
  return "$status"
}

require_chroot_tools() {
  local tool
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
}
