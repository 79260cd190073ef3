# Shared by the scripts that try the project on a bare Debian system: sourced, not run.
#   debian_mirror            the Debian archive this machine's apt already uses
#   bootstrap_root ROOT      a bookworm minbase system in ROOT (kept when ROOT already holds one)
#   mount_into ARGS... DIR   mount, and unmount again when the script ends
#   enter_root ROOT          /proc, /sys, /dev and the name servers inside ROOT, for chroot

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
