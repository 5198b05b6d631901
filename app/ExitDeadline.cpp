/*
 * Runs a watcher thread beside the guarded step: either the destructor sets done and joins it, or
 * the limit passes first and the thread ends the process.
 */
#include "app/ExitDeadline.h"

#include <unistd.h>

// The thread starts last, because watcher is declared after the members that watch() uses.
ExitDeadline::ExitDeadline (std::chrono::milliseconds limit, const juce::String& line, int exitStatus)
    : message (line.toStdString() + "\n")
    , status (exitStatus)
    , watcher ([this, limit] { watch (limit); })
{
}

ExitDeadline::~ExitDeadline()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        done = true;
    }
    finished.notify_one();
    watcher.join();
}

void ExitDeadline::watch (std::chrono::milliseconds limit)
{
    std::unique_lock<std::mutex> lock (mutex);

    // The predicate also catches a done set before the wait began.
    if (finished.wait_for (lock, limit, [this] { return done; }))
        return;

    // The step's thread may hold any lock, stdio's among them: plain system calls only from here on.
    for (size_t written = 0; written < message.size();)
    {
        const auto n = ::write (STDERR_FILENO, message.data() + written, message.size() - written);
        if (n <= 0)
            break;
        written += static_cast<size_t> (n);
    }

    ::_exit (status);
}
