#include "editor/DisplayItems.h"
#include "editor/Triggers.h"

#include "kit/MagicGUIBuilder.h"

void FaustPlugInAudioProcessor::initialiseBuilder (foleys::MagicGUIBuilder& builder)
{
    // Only the standard items: the layout names no look-and-feel.
    builder.registerJUCEFactories();

    // At a normal start the shell's main window is the only top-level window. Its own title bar
    // carries the "Options" button; the native one does not, and the layout's "I/O" button takes
    // its place.
    if (wrapperType == wrapperType_Standalone && juce::TopLevelWindow::getNumTopLevelWindows() == 1)
        if (auto* mainWindow = juce::TopLevelWindow::getTopLevelWindow (0))
            mainWindow->setUsingNativeTitleBar (true);

    registerDisplayItems (builder);

    // Stored again for every editor; the kit replaces an action of the same name. Both actions hold
    // the processor; the settings dialog belongs to the shell and needs nothing from it.
    magicState.addTrigger ("audio-settings",
                           [this]
                           {
                               juce::ignoreUnused (this);
                               showAudioSettings();
                           });
    magicState.addTrigger ("about", [this] { showAboutWindow (*this); });
}
