#!/usr/bin/env bash
# Runs the README's two commands, as a new developer would, on a fresh Debian bookworm made with
# debootstrap (minbase variant: nothing but the base system): a clean clone of this repository's
# HEAD, then scripts/run-sample.sh, then scripts/run-tests.sh, each inside that system as root.
# Passes when both commands pass; the last lines of each are printed, and the whole logs kept.
#
#   scripts/check-fresh-machine.sh [ROOT]
#
# Needs root (debootstrap, chroot, mounts) and the network to the Debian mirror that this
# machine's apt sources name. ROOT (default: a new folder under $TMPDIR) must be new or empty: a
# system that already ran the commands is no longer fresh. The logs go to ROOT.sample.log and
# ROOT.tests.log.
set -euo pipefail

if [ $# -gt 1 ]; then
  echo "usage: $0 [ROOT]" >&2
  exit 2
fi
if [ "$(id -u)" -ne 0 ]; then
  echo "$0: must run as root (debootstrap, chroot and mounts)" >&2
  exit 1
fi
for tool in debootstrap chroot git; do
  if ! command -v "$tool" >/dev/null; then
    echo "$0: $tool is missing (apt-get install debootstrap coreutils git)" >&2
    exit 1
  fi
done
repo=$(git -C "$(dirname "$0")/.." rev-parse --show-toplevel)
root=$(realpath -m "${1:-$(mktemp -d "${TMPDIR:-/tmp}/vellumark-fresh.XXXXXX")}")
mkdir -p "$root"
if [ -n "$(ls -A "$root")" ]; then
  echo "$0: $root is not empty; give a new folder, the check needs a fresh system" >&2
  exit 1
fi

# shellcheck source=lib/debian-root.sh
source "$(dirname "$0")/lib/debian-root.sh"
bootstrap_root "$root"
enter_root "$root"

# The clone sits at the top of the bare system, under a name no Debian folder takes.
clone=vellumark-src
echo "== clean clone of $(git -C "$repo" rev-parse --short HEAD) into $root/$clone"
git clone -q --no-hardlinks "$repo" "$root/$clone"

# Each command runs in the bare system's own environment, as a login shell of root would have it.
run_in_root() {
  chroot "$root" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
    /bin/bash -c "cd \"/$clone\" && $1"
}

status=0
for command in scripts/run-sample.sh scripts/run-tests.sh; do
  name=${command#scripts/run-} name=${name%.sh}
  log=$root.$name.log
  echo "== $command (log: $log)"
  command_status=0
  start=$(date +%s)
  run_in_root "$command" >"$log" 2>&1 || command_status=$?
  echo "-- its last lines (exit status $command_status, $(($(date +%s) - start)) s):"
  tail -n 8 "$log"
  if [ "$command_status" -ne 0 ]; then
    status=1
  fi
done

if [ "$status" -ne 0 ]; then
  echo "FAIL: a README command failed on a fresh Debian $debian_suite minbase"
  exit 1
fi
echo "PASS: both README commands passed on a fresh Debian $debian_suite minbase"
