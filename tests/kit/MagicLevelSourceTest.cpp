/*
 * Feeds synthetic blocks to a level source and checks the RMS and peak values it reports per
 * channel. Each test sets up its own source first, since setup fixes the channel count and the
 * hold time and clears earlier readings. Pushing a block then updates the measurements that the
 * getters return. The last test does the pushing on a second thread while the main thread reads.
 */
#include "kit/MagicLevelSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>

namespace
{

struct HoldCase
{
    double sampleRate;
    int keepMs;
    // Sample rate times milliseconds over 1000, rounded: 44100 Hz for 1 ms is 44.1, so 44.
    int expected;
};

TEST (MagicLevelSource, HoldTimeIsRoundedToWholeSamples)
{
    // 308.7 samples at 7 ms: to the nearest, not truncated.
    const HoldCase cases[] = { { 44100.0, 500, 22050 }, { 48000.0, 500, 24000 }, { 44100.0, 1, 44 },
                               { 22050.0, 1, 22 },      { 96000.0, 0, 0 },       { 11025.0, 2, 22 },
                               { 44100.0, 7, 309 } };

    for (const auto& c : cases)
    {
        foleys::MagicLevelSource source;
        source.setupSource (2, c.sampleRate, c.keepMs);
        EXPECT_EQ (source.getHoldSamples(), c.expected) << c.sampleRate << " Hz, " << c.keepMs << " ms";
        EXPECT_EQ (source.getNumChannels(), 2);
    }
}

// All channels get the same sine, starting at phase 0. The RMS equals amplitude / sqrt 2 only if
// numSamples is a multiple of the period, and a sample lands on the crest only if the period
// divides by 4: with a period of 20, that is sample 5.
juce::AudioBuffer<float> sineBlock (int numChannels, int numSamples, float amplitude, int period)
{
    juce::AudioBuffer<float> buffer (numChannels, numSamples);
    for (int ch = 0; ch < numChannels; ++ch)
        for (int i = 0; i < numSamples; ++i)
            buffer.setSample (ch, i,
                              amplitude * float (std::sin (juce::MathConstants<double>::twoPi * i / period)));
    return buffer;
}

TEST (MagicLevelSource, MeasuresRmsAndPeakOfAKnownSignal)
{
    foleys::MagicLevelSource source;
    source.setupSource (2, 48000.0, 500);

    // Whole periods of a 0.5 sine: RMS 0.5 / sqrt 2; the period of 64 puts a sample on the crest.
    auto buffer = sineBlock (2, 512, 0.5f, 64);
    // Halving channel 1 gives the channels different levels, so mixed-up or shared measurements
    // would show.
    buffer.applyGain (1, 0, 512, 0.5f);
    source.pushSamples (buffer);

    EXPECT_NEAR (source.getRMSvalue (0), 0.5f / std::sqrt (2.0f), 1.0e-5f);
    EXPECT_NEAR (source.getMaxValue (0), 0.5f, 1.0e-6f);
    EXPECT_NEAR (source.getRMSvalue (1), 0.25f / std::sqrt (2.0f), 1.0e-5f);
    EXPECT_NEAR (source.getMaxValue (1), 0.25f, 1.0e-6f);
    // Channel indexes outside the range, above or below, read as 0.
    EXPECT_EQ (source.getRMSvalue (2), 0.0f);
    EXPECT_EQ (source.getMaxValue (-1), 0.0f);
}

TEST (MagicLevelSource, PeakIsHeldForTheHoldTimeThenFollowsTheSignal)
{
    foleys::MagicLevelSource source;
    source.setupSource (1, 1000.0, 1000); // hold 1000 samples

    source.pushSamples (sineBlock (1, 100, 0.8f, 20));
    juce::AudioBuffer<float> quiet = sineBlock (1, 100, 0.1f, 20);

    // Ten blocks of 100 samples use up the hold of 1000 exactly, and the peak must still stand
    // after the tenth. The RMS is not held and follows the quiet signal from the first block.
    for (int block = 0; block < 10; ++block)
    {
        source.pushSamples (quiet);
        EXPECT_NEAR (source.getMaxValue (0), 0.8f, 1.0e-6f) << "block " << block;
        EXPECT_NEAR (source.getRMSvalue (0), 0.1f / std::sqrt (2.0f), 1.0e-5f);
    }

    // The eleventh block passes the hold time, so the peak drops to that of the current block.
    source.pushSamples (quiet);
    EXPECT_NEAR (source.getMaxValue (0), 0.1f, 1.0e-6f);

    // A louder block takes over at once.
    source.pushSamples (sineBlock (1, 100, 0.9f, 20));
    EXPECT_NEAR (source.getMaxValue (0), 0.9f, 1.0e-6f);
}

// The smaller of the two channel counts decides what is measured; the remaining channels read 0,
// and setting up no channels at all is allowed.
TEST (MagicLevelSource, MeasuresOnlyChannelsBothSetUpAndPresent)
{
    foleys::MagicLevelSource moreSetUp;
    moreSetUp.setupSource (2, 44100.0, 500);
    moreSetUp.pushSamples (sineBlock (1, 64, 0.5f, 64));
    EXPECT_GT (moreSetUp.getRMSvalue (0), 0.0f);
    EXPECT_EQ (moreSetUp.getRMSvalue (1), 0.0f);

    foleys::MagicLevelSource fewerSetUp;
    fewerSetUp.setupSource (1, 44100.0, 500);
    fewerSetUp.pushSamples (sineBlock (2, 64, 0.5f, 64));
    EXPECT_GT (fewerSetUp.getRMSvalue (0), 0.0f);
    EXPECT_EQ (fewerSetUp.getRMSvalue (1), 0.0f);

    foleys::MagicLevelSource none;
    none.setupSource (0, 44100.0, 500);
    none.pushSamples (sineBlock (2, 64, 0.5f, 64));
    EXPECT_EQ (none.getNumChannels(), 0);
    EXPECT_EQ (none.getRMSvalue (0), 0.0f);
}

TEST (MagicLevelSource, SetupClearsEarlierMeasurements)
{
    foleys::MagicLevelSource source;
    source.setupSource (2, 44100.0, 500);
    source.pushSamples (sineBlock (2, 64, 0.5f, 64));
    // The channel count stays the same here, so clearing must not depend on it changing.
    source.setupSource (2, 48000.0, 500);
    EXPECT_EQ (source.getRMSvalue (0), 0.0f);
    EXPECT_EQ (source.getMaxValue (1), 0.0f);

    // An empty block changes nothing and does not divide by zero.
    source.pushSamples (juce::AudioBuffer<float> (2, 0));
    EXPECT_EQ (source.getRMSvalue (0), 0.0f);
}

TEST (MagicLevelSource, ReaderSeesOnlyWholeMeasurementsWhileAudioRuns)
{
    foleys::MagicLevelSource source;
    // 10 ms is 480 samples, less than two blocks of 256, so the held peak can also change between
    // loud blocks.
    source.setupSource (2, 48000.0, 10);
    const auto loud = sineBlock (2, 256, 0.5f, 64);
    const auto quiet = sineBlock (2, 256, 0.1f, 64);
    // Atomic because the audio thread sets it while the main thread polls it.
    std::atomic<bool> done{ false };

    std::thread audio (
        [&]
        {
            for (int block = 0; block < 4000; ++block)
                source.pushSamples (block % 3 == 0 ? loud : quiet);
            done = true;
        });

    // Touched by the main thread alone, so it needs no synchronisation. Counting gives one result
    // at the end instead of a failure message per reading.
    int outside = 0;
    while (!done)
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto rms = source.getRMSvalue (ch), peak = source.getMaxValue (ch);
            // The loudest RMS is 0.5 / sqrt 2, about 0.354, just under the limit. Zero is accepted
            // because the reader may run before the first block, and the negated form also counts
            // a NaN as outside.
            if (!(rms >= 0.0f && rms <= 0.36f && peak >= 0.0f && peak <= 0.5f + 1.0e-6f))
                ++outside;
        }
    // The thread uses the source and both buffers by reference, so it must finish before they go
    // out of scope.
    audio.join();
    EXPECT_EQ (outside, 0);
}

} // namespace
