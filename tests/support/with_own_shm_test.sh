#!/usr/bin/env bash
# with-own-shm.sh runs its command and passes on its status, on a /dev/shm of its own where the system
# allows one, and on the shared one where the system makes the namespace but refuses the mount in it
# (here a mount that always fails stands in for that refusal).
set -euo pipefail
wrapper="$(cd "$(dirname "$0")" && pwd)/with-own-shm.sh"
work=$(mktemp -d)
marker="hextune-own-shm-test-$$"
trap 'rm -rf "$work" "/dev/shm/$marker"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Leaves a file in the /dev/shm it runs on and ends with status 7.
probe="touch /dev/shm/$marker; exit 7"

echo "== where the mount is allowed"
status=0
sh "$wrapper" sh -c "$probe" || status=$?
[ "$status" -eq 7 ] || fail "status $status, not the command's 7"
if unshare -m true 2>/dev/null || unshare -r -m true 2>/dev/null; then
  [ ! -e "/dev/shm/$marker" ] || fail "the command ran on the machine's /dev/shm"
fi
rm -f "/dev/shm/$marker"

echo "== where the mount is refused"
mkdir "$work/bin"
printf '#!/bin/sh\necho "mount: permission denied" >&2\nexit 32\n' >"$work/bin/mount"
chmod +x "$work/bin/mount"
status=0
PATH="$work/bin:$PATH" sh "$wrapper" sh -c "$probe" || status=$?
[ "$status" -eq 7 ] || fail "status $status, not the command's 7"
[ -e "/dev/shm/$marker" ] || fail "the command did not run on the machine's /dev/shm"
echo "PASS"
