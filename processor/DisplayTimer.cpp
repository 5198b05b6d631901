#include "processor/FaustPlugInAudioProcessor.h"

#include "processor/ControlPaths.h"

#include <cmath>
#include <limits>

namespace
{
// The level truncated toward zero. A level that is not a number (a non-finite Amplitude, read before
// the DSP reset it) has no integer to show; converting it would be undefined.
juce::String levelTextOf (float level)
{
    if (std::isnan (level))
        return "-";

    // Levels are capped at 127 above; below, keep within what an int holds.
    return juce::String ((int) juce::jmax (level, (float) std::numeric_limits<int>::min()));
}
} // namespace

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
        levelText[i] = levelTextOf (level[s].load (std::memory_order_relaxed));
    }
}
