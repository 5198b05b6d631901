#!/usr/bin/env bash
# Gives back the entry that a JACK server of the given name holds in the machine's shared registry
# after it died without unregistering (killed with its test, say): JACK hands a dead server's entry
# only to a new server of the same name, and the registry has 8. Then the semaphores that clients of
# that server left when they were killed go too. A server of that name that still runs is left alone.
# Usage: release-jack-entry.sh NAME
set -uo pipefail
name=$1
registry=/dev/shm/jack-shm-registry
here=$(cd "$(dirname "$0")/../../scripts" && pwd)
# shellcheck source=../../scripts/child-processes.bash
source "$here/child-processes.bash"
# shellcheck source=../../scripts/jack-dummy.bash
source "$here/jack-dummy.bash"

holds_entry() {
  [ -f "$registry" ] && grep -qaF "$name" "$registry"
}

export JACK_DEFAULT_SERVER=$name JACK_NO_START_SERVER=1
# JACK's tools are asked only where there is an entry: any JACK client leaves a folder of its own in
# /dev/shm.
if holds_entry && jack_answers; then
  echo "a JACK server $name is running: its entry and its clients' semaphores are left alone"
  exit 0
fi

if holds_entry; then
  log=$(mktemp)
  jack_pid=""
  trap 'stop_process "$jack_pid"; rm -f "$log"' EXIT
  start_jack_dummy "$log" || exit 1
  stop_process "$jack_pid"
  jack_pid=""
  if holds_entry; then
    echo "the entry of $name is still in JACK's registry" >&2
    exit 1
  fi
  echo "gave back the registry entry of a JACK server $name that had died without unregistering"
else
  echo "JACK's registry holds no entry for $name"
fi

# A client killed with its test leaves its semaphore: the server's name is in its own.
leftovers=(/dev/shm/"jack_sem.$(id -u)_${name}_"*)
if [ -e "${leftovers[0]}" ]; then
  rm -f "${leftovers[@]}"
  echo "removed the semaphores of ${#leftovers[@]} JACK clients killed with their tests"
fi
