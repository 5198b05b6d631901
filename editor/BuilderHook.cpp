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

    builder.registerFactory ("Amp6", Amp6ComponentItem::factory);
    builder.registerFactory ("Amp5", Amp5ComponentItem::factory);
    builder.registerFactory ("Amp4", Amp4ComponentItem::factory);
    builder.registerFactory ("Amp3", Amp3ComponentItem::factory);
    builder.registerFactory ("Amp2", Amp2ComponentItem::factory);
    builder.registerFactory ("Amp1", Amp1ComponentItem::factory);
    builder.registerFactory ("MidiNote6", MidiNote6ComponentItem::factory);
    builder.registerFactory ("MidiNote5", MidiNote5ComponentItem::factory);
    builder.registerFactory ("MidiNote4", MidiNote4ComponentItem::factory);
    builder.registerFactory ("MidiNote3", MidiNote3ComponentItem::factory);
    builder.registerFactory ("MidiNote2", MidiNote2ComponentItem::factory);
    builder.registerFactory ("MidiNote1", MidiNote1ComponentItem::factory);
    builder.registerFactory ("Semitones6", Semitones6ComponentItem::factory);
    builder.registerFactory ("Semitones5", Semitones5ComponentItem::factory);
    builder.registerFactory ("Semitones4", Semitones4ComponentItem::factory);
    builder.registerFactory ("Semitones3", Semitones3ComponentItem::factory);
    builder.registerFactory ("Semitones2", Semitones2ComponentItem::factory);
    builder.registerFactory ("Semitones1", Semitones1ComponentItem::factory);

    // Stored again for every editor; the kit replaces an action of the same name.
    magicState.addTrigger ("audio-settings", [] { showAudioSettings(); });
    magicState.addTrigger ("about", [this] { showAboutWindow (*this); });
}
