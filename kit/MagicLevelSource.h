#pragma once

#include <JuceHeader.h>

#include <array>
#include <atomic>

namespace foleys
{

// Measures the level of audio pushed from the audio thread for meters drawn on the message thread.
// Every value crosses threads as one atomic word; the records are fixed so nothing is allocated
// while audio runs and a reader never sees storage move.
class MagicLevelSource
{
public:
    static constexpr int maxChannels = 64;

    MagicLevelSource() = default;

    // One record per channel (at most maxChannels); a peak is held for maxKeepMS before it drops.
    void setupSource (int numChannels, double sampleRate, int maxKeepMS);

    // Audio thread. Measures the channels that were set up and that the buffer has.
    void pushSamples (const juce::AudioBuffer<float>& buffer);

    // RMS of the last pushed block of the channel; 0 for a channel that is not set up.
    float getRMSvalue (int channel) const;
    // The held peak magnitude of the channel; 0 for a channel that is not set up.
    float getMaxValue (int channel) const;

    int getNumChannels() const { return numChannels.load(); }
    int getHoldSamples() const { return holdSamples.load(); }

private:
    struct Channel
    {
        std::atomic<float> rms{ 0.0f };
        std::atomic<float> max{ 0.0f };
        // Samples left before the held peak gives way; only the writing side touches it.
        std::atomic<int> holdLeft{ 0 };
    };

    std::array<Channel, maxChannels> channels;
    std::atomic<int> numChannels{ 0 };
    std::atomic<int> holdSamples{ 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MagicLevelSource)
};

} // namespace foleys
