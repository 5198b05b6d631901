#!/bin/sh
# Runs a command with a /dev/shm of its own where the system lets us make one: a mount namespace, in a
# user namespace of its own when we are not root. JACK keeps its server registry, sockets and
# semaphores there, so a JACK server started under it meets no other test's or run's, and whatever a
# killed server leaves behind goes with the test. Elsewhere, and where the system makes the namespace
# but refuses the mount in it, the command shares the machine's /dev/shm.
if [ -z "${HEXTUNE_OWN_SHM:-}" ]; then
    if [ "$(id -u)" = 0 ]; then
        users=""
    else
        users="-r"
    fi
    mount_shm='mount -t tmpfs -o mode=1777,size=256m hextune-shm /dev/shm'
    # Tried first, so that a refusal leaves the command as it was.
    if unshare $users -m --propagation private sh -c "$mount_shm" 2>/dev/null; then
        exec env HEXTUNE_OWN_SHM=1 unshare $users -m --propagation private \
            sh -c "$mount_shm && exec \"\$@\"" sh "$@"
    fi
fi
exec "$@"
