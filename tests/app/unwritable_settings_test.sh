#!/usr/bin/env bash
# The application with a settings file it cannot write, as users have found it. It starts and runs all
# the same, and when the write at its quit request fails it says so, naming the file and the reason,
# and ends with status 1 instead of losing the change in silence.
# - folder: a folder stands where ~/.config/Hextune.settings should be. It also says at its start that
#   it cannot read the file, and starts from the default settings.
# - read-only: ~/.config is read-only; it reads its settings as usual. Root, whom file modes do not
#   stop, gets a read-only mount in a mount namespace of its own (a normal user too, where allowed).
# Usage: unwritable_settings_test.sh folder|read-only APP WINDOW-CLOSER
set -euo pipefail
mode=$1

if [ "$mode" = read-only ] && [ -z "${HEXTUNE_READ_ONLY_BY:-}" ]; then
  users=""
  [ "$(id -u)" = 0 ] || users="-r"
  if unshare $users -m --propagation private true 2>/dev/null; then
    exec env HEXTUNE_READ_ONLY_BY=mount unshare $users -m --propagation private bash "$0" "$@"
  fi
  [ "$(id -u)" != 0 ] || { echo "no mount namespace: nothing keeps root from writing" >&2; exit 77; }
  export HEXTUNE_READ_ONLY_BY=modes
fi

# shellcheck source=../processor/app_session.bash
source "$(dirname "$0")/../processor/app_session.bash"
app=$2
closer=$3
use_jack_server_name unwritable-settings

config=$HOME/.config
make_read_only() {
  if [ "$HEXTUNE_READ_ONLY_BY" = mount ]; then
    mount --bind "$config" "$config" && mount -o remount,bind,ro "$config"
  else
    chmod a-w "$config"
  fi
}
# Before the work folder goes.
make_writable() {
  if [ "$HEXTUNE_READ_ONLY_BY" = mount ]; then
    umount "$config" 2>/dev/null || true
  else
    chmod u+w "$config" 2>/dev/null || true
  fi
}

case $mode in
  folder)
    mkdir "$settings"
    reason="a folder stands where the file should be"
    ;;
  read-only)
    use_jack_device 11111111 11
    before=$(md5sum <"$settings")
    trap 'make_writable; cleanup' EXIT
    make_read_only || fail "could not make $config read-only"
    : 2>/dev/null >"$config/probe" && fail "$config is still writable"
    reason=$([ "$HEXTUNE_READ_ONLY_BY" = mount ] && echo "Read-only file system" || echo "Permission denied")
    ;;
  *)
    fail "unknown mode $mode"
    ;;
esac

start_jack "$work/jackd.log"
start_app
if [ "$mode" = folder ]; then
  grep -qxF "Hextune: cannot read the settings file $settings: $reason; starting with the default settings" \
    "$work/app.log" || fail "the application did not say that it cannot read its settings file"
else
  ! grep -q "cannot read the settings file" "$work/app.log" || fail "the application could not read a readable file"
fi
turn_gain_knob 8
sleep 0.5
signal_child TERM "$app_pid" || fail "the application is not running"
await_app_end 15 || fail "the application did not quit"
echo "status $app_status"
grep -v "^ERROR : " "$work/app.log" | grep "^Hextune: " || true
[ "$app_status" -ne 0 ] || fail "the application ended with status 0 though its settings were not written"
grep -qxF "Hextune: cannot write the settings file $settings: $reason" "$work/app.log" \
  || fail "the application did not say that it cannot write its settings file, and why"
if [ "$mode" = folder ]; then
  [ -d "$settings" ] || fail "the folder at the settings file's place is gone"
else
  [ "$(md5sum <"$settings")" = "$before" ] || fail "the settings file changed"
fi
echo "PASS"
