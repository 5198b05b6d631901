#include "processor/FaustPlugInAudioProcessor.h"

#include "processor/ControlPaths.h"

void FaustPlugInAudioProcessor::timerCallback()
{
    GUI::updateAllGuis();

    // The layout's switches may leave any value in between; above 0.4 counts as on.
    for (const auto* path : { &ControlPaths::pressure(), &ControlPaths::brightness() })
        if ((double) controlMap.getParamValue (*path) > 0.4)
            controlMap.setParamValue (*path, 1.0f);

    for (size_t i = 0; i < (size_t) numStrings; ++i)
    {
        const auto s = (size_t) numStrings - 1 - i;
        noteText[i] = juce::String (currentNote[s].load (std::memory_order_relaxed));
        semitoneText[i] = juce::String ((double) deviation[s].load (std::memory_order_relaxed), 1);
        levelText[i] = juce::String ((int) level[s].load (std::memory_order_relaxed));
    }
}
