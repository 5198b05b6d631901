#include "app/HextuneApplication.h"

#include "app/QuitRequestSignals.h"

#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

HextuneApplication::HextuneApplication()
{
    juce::PropertiesFile::Options options;
    options.applicationName = getApplicationName();
    options.filenameSuffix = ".settings";
    options.osxLibrarySubFolder = "Application Support";
#if JUCE_LINUX || JUCE_BSD
    options.folderName = "~/.config";
#else
    options.folderName = "";
#endif
    appProperties.setStorageParameters (options);
}

HextuneApplication::~HextuneApplication() = default;

const juce::String HextuneApplication::getApplicationName()
{
    return juce::CharPointer_UTF8 (JucePlugin_Name);
}

const juce::String HextuneApplication::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

std::unique_ptr<juce::StandaloneFilterWindow> HextuneApplication::createWindow()
{
    const juce::StandalonePluginHolder::PluginInOuts channels[] = {
        JucePlugin_PreferredChannelConfigurations
    };

    return std::make_unique<juce::StandaloneFilterWindow> (
        getApplicationName(),
        juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
        appProperties.getUserSettings(), false, juce::String(), nullptr,
        juce::Array<juce::StandalonePluginHolder::PluginInOuts> (channels,
                                                                 juce::numElementsInArray (channels)));
}

void HextuneApplication::initialise (const juce::String&)
{
    // Here, not earlier: the message manager installs JUCE's own SIGINT handler as it starts, and
    // ours must replace it. Before the window, so that no request in its start-up is lost.
    quitRequestSignals = std::make_unique<QuitRequestSignals> ([this] (int) { systemRequestedQuit(); });

    mainWindow = createWindow();
    mainWindow->setVisible (true);
}

void HextuneApplication::shutdown()
{
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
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
