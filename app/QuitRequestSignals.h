#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <csignal>
#include <functional>

/** Turns the stop requests a Linux desktop sends a program (SIGTERM from a session's end or a process
    manager, SIGHUP from a closing terminal, SIGINT from Ctrl-C) into a call on the message thread.

    The handler only writes the signal's number to a non-blocking pipe; the message loop reads it and
    makes the call, once for all the requests that came since the last one. The handlers replace the
    ones there before (JUCE's own SIGINT handler among them). A signal that was ignored when this was
    made (nohup) stays ignored.

    The handlers and their pipe stay for the rest of the process's life: once this has gone, a
    request does nothing at all, so one that comes while the application shuts down cannot kill it
    half-way through saving its settings.

    Only one can be active at a time; make it on the message thread while the message manager runs.
*/
class QuitRequestSignals
{
public:
    /** Called on the message thread with the last signal that asked to quit. */
    using Callback = std::function<void (int signalNumber)>;

    static constexpr std::array<int, 3> signalNumbers{ SIGTERM, SIGHUP, SIGINT };

    explicit QuitRequestSignals (Callback onQuitRequest);
    ~QuitRequestSignals();

private:
    void readRequests (int fd);

    Callback callback;
    int readEnd = -1;

    JUCE_DECLARE_NON_COPYABLE (QuitRequestSignals)
    JUCE_DECLARE_NON_MOVEABLE (QuitRequestSignals)
};
