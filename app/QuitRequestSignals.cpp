#include "app/QuitRequestSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace
{
struct SignalPipe
{
    int readEnd = -1;
    int writeEnd = -1;
};

// Made once and never closed, so that a handler on another thread never writes to a descriptor that
// has been closed, or opened again for something else.
const SignalPipe& signalPipe()
{
    static const SignalPipe pipe = []
    {
        SignalPipe made;
        int ends[2];

        if (::pipe2 (ends, O_NONBLOCK | O_CLOEXEC) == 0)
        {
            made.readEnd = ends[0];
            made.writeEnd = ends[1];
        }

        return made;
    }();

    return pipe;
}

// All the handler knows: the pipe's write end while an instance is active, else -1.
std::atomic<int> handlerWriteEnd{ -1 };
static_assert (std::atomic<int>::is_always_lock_free);

// Async-signal-safe calls only.
void writeSignalNumber (int signalNumber)
{
    // write() can set errno under the code the signal interrupted.
    const auto savedErrno = errno;
    const auto fd = handlerWriteEnd.load();

    if (fd >= 0)
    {
        const auto byte = static_cast<unsigned char> (signalNumber);
        // A full pipe already holds a request, so a failed write loses nothing.
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }

    errno = savedErrno;
}

void discardPending (int fd)
{
    unsigned char bytes[64];
    while (::read (fd, bytes, sizeof (bytes)) > 0)
    {
    }
}
} // namespace

QuitRequestSignals::QuitRequestSignals (Callback onQuitRequest)
    : callback (std::move (onQuitRequest))
{
    // Without a running message manager the read end would never be watched.
    jassert (juce::MessageManager::getInstanceWithoutCreating() != nullptr);

    const auto& pipe = signalPipe();
    auto noneActive = -1;

    if (pipe.writeEnd < 0 || !handlerWriteEnd.compare_exchange_strong (noneActive, pipe.writeEnd))
    {
        // No pipe, or another instance is active.
        jassertfalse;
        return;
    }

    // A request that reached an earlier instance as it went is not this one's.
    discardPending (pipe.readEnd);
    readEnd = pipe.readEnd;
    juce::LinuxEventLoop::registerFdCallback (readEnd, [this] (int fd) { readRequests (fd); });

    struct sigaction action = {};
    action.sa_handler = writeSignalNumber;
    // Threads the signal lands on (audio, file I/O) carry on with their system calls.
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);

    for (const auto signalNumber : signalNumbers)
    {
        struct sigaction current = {};

        if (::sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler != SIG_IGN)
            ::sigaction (signalNumber, &action, nullptr);
    }
}

QuitRequestSignals::~QuitRequestSignals()
{
    if (readEnd < 0)
        return;

    handlerWriteEnd.store (-1);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
}

void QuitRequestSignals::readRequests (int fd)
{
    auto last = 0;

    for (;;)
    {
        unsigned char bytes[64];
        const auto numRead = ::read (fd, bytes, sizeof (bytes));

        if (numRead > 0)
            last = bytes[numRead - 1];
        else if (numRead < 0 && errno == EINTR)
            continue;
        else
            break;
    }

    if (last != 0 && callback != nullptr)
        callback (last);
}
