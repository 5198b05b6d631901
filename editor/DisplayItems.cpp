#include "editor/DisplayItems.h"

juce::String getDisplayText (const FaustPlugInAudioProcessor& processor, DisplayRow row, int stringNumber)
{
    // The text rows hold string 6 first, the order in which the window shows the strings.
    const auto index = static_cast<size_t> (FaustPlugInAudioProcessor::numStrings - stringNumber);

    switch (row)
    {
        case DisplayRow::level:
            return processor.levelText[index];
        case DisplayRow::note:
            return processor.noteText[index];
        case DisplayRow::semitones:
            return processor.semitoneText[index];
    }

    return {};
}
