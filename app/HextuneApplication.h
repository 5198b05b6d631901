#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

class QuitRequestSignals;
class SettingsFile;

namespace juce
{
class StandaloneFilterWindow;
}

/** The standalone application: JUCE's own standalone shell, which also takes SIGTERM, SIGHUP and
    SIGINT as a request to quit. Like the window's close button, that saves the processor state as
    well as the window and the audio device; JUCE alone drops it on SIGINT and everything on the
    other two.

    Whatever the way of quitting, the settings file is on disk before anything closes, and the process
    ends within a bounded time even when its audio device never closes. A settings file that cannot
    be read or written, a device that does not close, or a missing display is said on standard error;
    a failed final write, or a missing display, ends the application with status 1.
*/
class HextuneApplication : public juce::JUCEApplication
{
public:
    HextuneApplication();
    ~HextuneApplication() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void systemRequestedQuit() override;

    /** How long the audio device gets to close once everything is saved: a live JACK server takes a
        cycle or two.
    */
    static constexpr int deviceCloseLimitSeconds = 2;

private:
    std::unique_ptr<juce::StandaloneFilterWindow> createWindow();
    bool hasDisplay();
    bool writeSettingsBeforeClosing();
    void closeInOrder();
    [[noreturn]] void endProcess();
    void report (const juce::String& line);

    std::unique_ptr<SettingsFile> settings;
    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
    std::unique_ptr<QuitRequestSignals> quitRequestSignals;

    JUCE_DECLARE_NON_COPYABLE (HextuneApplication)
};
