#include "editor/Triggers.h"

#include "editor/AboutWindow.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

void showAboutWindow (FaustPlugInAudioProcessor& processor)
{
    if (auto* open = processor.aboutWindow.getComponent())
        open->closeButtonPressed();

    // The window owns itself and deletes itself when closed; the processor only watches it.
    auto* window = new FaustPlugInAudioProcessor::AboutWindow ("About Hextune");
    processor.aboutWindow = window;

    window->setUsingNativeTitleBar (true);
    window->centreWithSize (window->getWidth(), window->getHeight());
    window->setVisible (true);
}

void showAudioSettings()
{
    // Finds the shell's main window on the desktop; null outside the standalone app, or when the
    // window has no plug-in holder.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->showAudioSettingsDialog();
}
