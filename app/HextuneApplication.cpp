#include "app/HextuneApplication.h"

#include "app/QuitRequestSignals.h"
#include "app/SettingsFile.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <iostream>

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

    mainWindow = nullptr;

    if (!settings->write())
        setApplicationReturnValue (1);
}

void HextuneApplication::systemRequestedQuit()
{
    // The window writes its position and the device set-up as it goes; the processor state only
    // here or at its close button.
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
