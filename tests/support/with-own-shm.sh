#!/bin/sh
# Runs a command with a /dev/shm of its own where the system lets us make one (root, mount namespaces).
# JACK keeps its server registry, sockets and semaphores there, so a JACK server started under it meets
# no other test's or run's, and whatever a killed server leaves behind goes with the test. Elsewhere
# the command shares the machine's /dev/shm, and the server names unique to each run keep them apart.
if [ -z "${HEXTUNE_OWN_SHM:-}" ] && [ "$(id -u)" = 0 ] && unshare -m --propagation private true 2>/dev/null; then
    exec env HEXTUNE_OWN_SHM=1 unshare -m --propagation private \
        sh -c 'mount -t tmpfs -o mode=1777,size=256m hextune-shm /dev/shm && exec "$@"' sh "$@"
fi
exec "$@"
