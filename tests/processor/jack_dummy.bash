# Sourced by the test scripts that start a JACK dummy server. Each test runs on a /dev/shm of its own
# where the system allows one (tests/support/with-own-shm.sh) and takes its turn with the other JACK
# and application tests (a ctest resource lock), so two servers never start at once.

# The server name for this test: exported, so that jackd, JACK's tools and the application under test
# all find the same server. Under ctest it is the build tree's own (HEXTUNE_JACK_SERVER), the same for
# every test of the tree, so that a server killed with its test leaves in JACK's registry an entry the
# next one takes back; by hand it is "hextune-PURPOSE-UID".
use_jack_server_name() {
  export JACK_DEFAULT_SERVER="${HEXTUNE_JACK_SERVER:-hextune-$1-$(id -u)}"
  export JACK_NO_START_SERVER=1 JACK_NO_AUDIO_RESERVATION=1
}

# shellcheck source=../../scripts/child-processes.bash
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/child-processes.bash"
# start_jack_dummy LOG [PLAYBACK [JACKD_OPTION...]], has_sound_card, jack_answers: the launch step's own.
# shellcheck source=../../scripts/jack-dummy.bash
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/jack-dummy.bash"
