/*
 * Reduces each pushed block to an RMS value and a held peak per channel, kept in atomics for a
 * reader on another thread. Until setupSource() has run the channel count is 0, so pushSamples()
 * measures nothing and the getters return 0.
 */
#include "kit/MagicLevelSource.h"

#include <cmath>

namespace foleys
{

void MagicLevelSource::setupSource (int newNumChannels, double sampleRate, int maxKeepMS)
{
    const auto count = juce::jlimit (0, maxChannels, newNumChannels);
    // 48000 Hz and 500 ms give 48000 * 500 / 1000 = 24000 samples.
    const auto hold = juce::jmax (0.0, sampleRate * double (maxKeepMS) / 1000.0);

    for (auto& channel : channels)
    {
        channel.rms.store (0.0f);
        channel.max.store (0.0f);
        channel.holdLeft.store (0);
    }

    holdSamples.store (int (std::lround (hold)));
    // Stored last, so a channel that this count newly exposes already has a cleared record.
    numChannels.store (count);
}

void MagicLevelSource::pushSamples (const juce::AudioBuffer<float>& buffer)
{
    const auto count = juce::jmin (numChannels.load(), buffer.getNumChannels());
    const auto numSamples = buffer.getNumSamples();
    if (numSamples <= 0)
        return;

    const auto hold = holdSamples.load();

    for (int ch = 0; ch < count; ++ch)
    {
        auto& channel = channels[size_t (ch)];
        const auto* samples = buffer.getReadPointer (ch);

        double sumOfSquares = 0.0;
        float peak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            const auto sample = samples[i];
            sumOfSquares += double (sample) * double (sample);
            peak = juce::jmax (peak, std::abs (sample));
        }

        channel.rms.store (float (std::sqrt (sumOfSquares / double (numSamples))));

        // A louder peak restarts the hold; once the hold has run out the block's own peak shows.
        auto holdLeft = channel.holdLeft.load() - numSamples;
        // With a hold of 24000 samples and blocks of 512, 46 quieter blocks leave 448; the 47th
        // gives -64, and its own peak takes over.
        if (peak >= channel.max.load() || holdLeft < 0)
        {
            channel.max.store (peak);
            holdLeft = hold;
        }
        channel.holdLeft.store (holdLeft);
    }
}

float MagicLevelSource::getRMSvalue (int channel) const
{
    if (channel < 0 || channel >= numChannels.load())
        return 0.0f;
    return channels[size_t (channel)].rms.load();
}

float MagicLevelSource::getMaxValue (int channel) const
{
    if (channel < 0 || channel >= numChannels.load())
        return 0.0f;
    return channels[size_t (channel)].max.load();
}

} // namespace foleys
