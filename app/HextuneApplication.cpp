#include "app/HextuneApplication.h"

#include "app/ExitDeadline.h"
#include "app/QuitRequestSignals.h"
#include "app/SettingsFile.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <chrono>
#include <cstdio>
#include <iostream>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define HEXTUNE_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEXTUNE_LEAK_CHECK 1
#endif
#endif

#if HEXTUNE_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

HextuneApplication::HextuneApplication() = default;

HextuneApplication::~HextuneApplication() = default;

const juce::String HextuneApplication::getApplicationName()
{
    return juce::CharPointer_UTF8 (JucePlugin_Name);
}

const juce::String HextuneApplication::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

void HextuneApplication::report (const juce::String& line)
{
    std::cerr << getApplicationName() << ": " << line << std::endl;
}

bool HextuneApplication::hasDisplay()
{
    // JUCE's window reads the primary display's area as it is made, and there is none without X.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        return true;

    const auto display = juce::SystemStats::getEnvironmentVariable ("DISPLAY", {});

    if (display.isEmpty())
        report ("no display to show the window on: DISPLAY is not set");
    else
        report ("cannot open the display \"" + display + "\" to show the window on");

    return false;
}

std::unique_ptr<juce::StandaloneFilterWindow> HextuneApplication::createWindow()
{
    const juce::StandalonePluginHolder::PluginInOuts channels[] = {
        JucePlugin_PreferredChannelConfigurations
    };

    return std::make_unique<juce::StandaloneFilterWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        settings.get(), false, juce::String(), nullptr,
        juce::Array<juce::StandalonePluginHolder::PluginInOuts> (channels,
                                                                 juce::numElementsInArray (channels)));
}

void HextuneApplication::initialise (const juce::String&)
{
    // Here, not earlier: the message manager installs JUCE's own SIGINT handler as it starts, and
    // ours must replace it. Before the window, so that no request in its start-up is lost.
    quitRequestSignals = std::make_unique<QuitRequestSignals> ([this] (int) { systemRequestedQuit(); });

    // Before the settings, so that nothing is read, written or opened for a window never shown.
    if (!hasDisplay())
    {
        setApplicationReturnValue (1);
        quit();
        return;
    }

    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#else
    options.folderName = "";
#endif
    settings = std::make_unique<SettingsFile> (options, [this] (const juce::String& line) { report (line); });

    mainWindow = createWindow();
    mainWindow->setVisible (true);
}

void HextuneApplication::shutdown()
{
    // Without a window nothing was opened or changed.
    if (mainWindow == nullptr)
        return;

    if (!writeSettingsBeforeClosing())
        setApplicationReturnValue (1);

    closeInOrder();
    endProcess();
}

bool HextuneApplication::writeSettingsBeforeClosing()
{
    // What the window and the holder write as they are deleted, written before anything closes: a
    // device or a server that fails in the teardown then costs nothing the user set.
    settings->setValue ("windowX", mainWindow->getX());
    settings->setValue ("windowY", mainWindow->getY());
    mainWindow->pluginHolder->saveAudioDeviceState();

    return settings->write();
}

void HextuneApplication::closeInOrder()
{
    auto& holder = *mainWindow->pluginHolder;

    // The order of the window's own teardown: the window and the editor, then the processor, then the
    // audio device.
    holder.stopPlaying();
    mainWindow->removeFromDesktop();
    mainWindow->clearContentComponent();
    holder.deletePlugin();

    if (auto* device = holder.deviceManager.getCurrentAudioDevice())
    {
        // A hung JACK server never answers the close, and one that is going away at the same moment
        // can keep it waiting for its own time-out (5 s when it runs without real-time priority).
        // Everything is on disk by now, so the status stays what the settings write made it.
        const ExitDeadline deadline (std::chrono::seconds (deviceCloseLimitSeconds),
                                     getApplicationName() + ": the audio device did not close within " +
                                         juce::String (deviceCloseLimitSeconds) + " s; quitting without it",
                                     getApplicationReturnValue());
        device->close();
    }
}

void HextuneApplication::endProcess()
{
    // The closed device, the display's connection and the window's memory go with the process. Freeing
    // the device here would race with libjack: when its server goes away at the same moment, libjack's
    // threads call into the device after JUCE has dropped its client, and the client itself must not
    // be closed while libjack's own process thread is still shutting it down.
    std::cout.flush();
    std::cerr.flush();
    std::fflush (nullptr);

#if HEXTUNE_LEAK_CHECK
    // What is still held is reachable from here; anything lost before is reported as at a normal exit.
    __lsan_do_leak_check();
#endif

    ::_exit (getApplicationReturnValue());
}

void HextuneApplication::systemRequestedQuit()
{
    // The processor state goes into the settings only here or at the window's close button; the file
    // is written as the application shuts down.
    if (mainWindow != nullptr)
        mainWindow->pluginHolder->savePluginState();

    // A modal dialog that is still open would outlive the window: close it, then ask again.
    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100,
                                     []
                                     {
                                         if (auto* app = juce::JUCEApplicationBase::getInstance())
                                             app->systemRequestedQuit();
                                     });
    }
    else
    {
        quit();
    }
}

// JUCE's standalone wrapper, built with JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1, starts the
// application this makes, and owns it.
juce::JUCEApplicationBase* juce_CreateApplication();

juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new HextuneApplication();
}
