#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

/** Bounds a step that waits on something outside the process, such as an audio device that has to
    close: if the step has not finished when the time is up, the line is written on standard error and
    the process ends at once with the given status. Whatever had to be kept must be on disk before.

    The step is armed for the object's lifetime: make it on the stack around the step.
*/
class ExitDeadline
{
public:
    ExitDeadline (std::chrono::milliseconds limit, const juce::String& line, int exitStatus);
    ~ExitDeadline();

private:
    void watch (std::chrono::milliseconds limit);

    const std::string message;
    const int status;
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread watcher;

    JUCE_DECLARE_NON_COPYABLE (ExitDeadline)
    JUCE_DECLARE_NON_MOVEABLE (ExitDeadline)
};
