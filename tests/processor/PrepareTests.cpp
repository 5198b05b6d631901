/*
 * Checks what preparing the processor sets up, and what a second preparation renews or leaves
 * alone. The tests prepare a new processor, mostly more than once and some with another rate or
 * block size, then read its state directly: sample rate, control cells, hold time, followers, MIDI
 * port and latency. For the declared latencies, a wrapper DSP has to replace the processor's own
 * before the first preparation, and a listener counts how often a change is announced.
 */
#include "ProcessorTestSupport.h"

#include <cmath>
#include <utility>

using namespace processor_test;

namespace
{
// The real DSP plus the metadata entries a test wants it to declare.
class DeclaringDsp : public decorator_dsp
{
public:
    // Takes ownership of the DSP, since decorator_dsp deletes what it wraps; the caller has to
    // release its own pointer first.
    DeclaringDsp (base_dsp* analysis, std::vector<std::pair<std::string, std::string>> entriesToDeclare)
        : decorator_dsp (analysis)
        , entries (std::move (entriesToDeclare))
    {
    }

    // Does not pass the call on to the wrapped DSP, so the given entries are all that is declared.
    // They go out in list order, which the case "LastDeclarationHolds" relies on.
    void metadata (Meta* m) override
    {
        for (const auto& [key, value] : entries)
            m->declare (key.c_str(), value.c_str());
    }

private:
    std::vector<std::pair<std::string, std::string>> entries;
};

struct LatencyListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Other kinds of change arrive through the same callback and must not be counted.
        if (details.latencyChanged)
            ++latencyChanges;
    }
    int latencyChanges = 0;
};

TEST (Prepare, SampleRateReachesTheDspTruncated)
{
    FaustPlugInAudioProcessor processor;
    // The same processor is prepared three times, so each rate must replace the one before. The
    // fraction is cut, not rounded: 47999.99 becomes 47999.
    for (const auto& [rate, expected] :
         { std::pair{ 44100.0, 44100 }, { 96000.7, 96000 }, { 47999.99, 47999 } })
    {
        preparePlayer (processor, 8, 2, rate, 256);
        EXPECT_EQ (processor.dsp->getSampleRate(), expected) << rate;
    }
}

TEST (Prepare, FillsTheControlMapAndSetsUpTheLevelSource)
{
    FaustPlugInAudioProcessor processor;
    preparePlayer (processor, 8, 2, 44100.0, 512);
    EXPECT_EQ (processor.controlMap.getFullpathMap().size(), 76u);
    EXPECT_EQ (processor.outputLevel->getNumChannels(), 2);
    // The hold time is half a second: 44100 / 2 = 22050 samples here, and 24000 at 48000 Hz below.
    EXPECT_EQ (processor.outputLevel->getHoldSamples(), 22050);

    // Again: the same cells, the hold time follows the rate.
    preparePlayer (processor, 8, 2, 48000.0, 512);
    EXPECT_EQ (processor.controlMap.getFullpathMap().size(), 76u);
    // Compares the pointers, not the values: both maps must refer to the same cell, so that a
    // value written through one is seen through the other.
    EXPECT_EQ (processor.controlMap.getFullpathMap()["/Hextune/Pressure"],
               processor.stateUI.getFullpathMap()["/Hextune/Pressure"]);
    EXPECT_EQ (processor.outputLevel->getHoldSamples(), 24000);
}

TEST (Prepare, RearmsTheFirstBlockAdaptation)
{
    FaustPlugInAudioProcessor processor;
    preparePlayer (processor, 8, 2, 48000.0, 256);
    processSilence (processor, 256);
    // Processing one block clears the flag, so finding it set below can only be the work of the
    // second preparation.
    EXPECT_FALSE (processor.firstCall.load());
    preparePlayer (processor, 8, 2, 48000.0, 256);
    EXPECT_TRUE (processor.firstCall.load());
}

TEST (Prepare, StartsTheFollowersFromZeroAgain)
{
    FaustPlugInAudioProcessor processor;
    preparePlayer (processor, 8, 2, 48000.0, 256);

    // String k is device input k + 2: every string loud, at 150 Hz, within every string's lowpass.
    juce::AudioBuffer<float> loud (8, 256);
    // Inputs 0 and 1 carry no string and are left as they are.
    for (int c = 2; c < 8; ++c)
        for (int i = 0; i < 256; ++i)
            loud.setSample (
                c, i,
                0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 150.0f * (float) i / 48000.0f));
    juce::MidiBuffer midi;
    processor.processBlock (loud, midi);

    const auto followers = [&processor] (int string)
    {
        auto& map = processor.controlMap;
        return std::vector<float>{ map.getParamValue (analysisPath (string, "Amplitude")),
                                   map.getParamValue (analysisPath (string, "amp2")),
                                   map.getParamValue (analysisPath (string, "amp3")) };
    };
    for (int string = 1; string <= 6; ++string)
    {
        // Shows that the followers really rose; without this, the zeros checked after the second
        // preparation would prove nothing.
        for (const auto value : followers (string))
            ASSERT_GT (value, 0.01f) << string;
        // At gain 0 the followers only decay, so from 0 they stay exactly 0.
        const auto k = std::to_string (string);
        processor.controlMap.setParamValue ("/Hextune/Inputs/In_" + k + "/gain" + k, 0.0f);
    }

    // The gains are set to 0 before this call, so the test can also see whether preparing puts
    // controls back to their defaults.
    preparePlayer (processor, 8, 2, 48000.0, 256);
    processSilence (processor, 256);
    for (int string = 1; string <= 6; ++string)
    {
        EXPECT_EQ (followers (string), (std::vector<float>{ 0.0f, 0.0f, 0.0f })) << string;
        // Controls keep what was set (by the user, or a state restored before playing started).
        const auto k = std::to_string (string);
        EXPECT_EQ (processor.controlMap.getParamValue ("/Hextune/Inputs/In_" + k + "/gain" + k), 0.0f);
    }
}

TEST (Prepare, MakesTheVirtualPortOncePerProcessor)
{
    FaustPlugInAudioProcessor processor;
    preparePlayer (processor, 8, 2, 48000.0, 256);
    // Kept only to compare identity after the second preparation; the processor still owns the
    // port.
    auto* first = processor.midiOutput.get();
    const auto firstMessages = messagesOf (processSilence (processor, 256));
    preparePlayer (processor, 8, 2, 48000.0, 128);

    if (!juce::File ("/dev/snd/seq").exists())
    {
        // No ALSA sequencer (as on the build machines): no port, and processing runs on.
        EXPECT_EQ (first, nullptr);
        EXPECT_EQ (processor.midiOutput, nullptr);
        EXPECT_TRUE (firstMessages.empty());
        // The checks on the name and the identity of the port run only on machines that have a
        // sequencer.
        return;
    }

    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getName(), "Hextune MPE OUT");
    EXPECT_EQ (processor.midiOutput.get(), first);
}

TEST (Prepare, OwnDspDeclaresNoLatency)
{
    FaustPlugInAudioProcessor processor;
    LatencyListener listener;
    processor.addListener (&listener);
    preparePlayer (processor, 8, 2, 48000.0, 256);
    preparePlayer (processor, 8, 2, 44100.0, 64);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_EQ (listener.latencyChanges, 0);
    // The listener is declared after the processor and so destroyed first; it has to be removed
    // before the processor is left with a dangling pointer.
    processor.removeListener (&listener);
}

struct LatencyCase
{
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    double rate;
    int expected;
};

class DeclaredLatency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (DeclaredLatency, ComesFromTheMetadata)
{
    const auto& c = GetParam();
    FaustPlugInAudioProcessor processor;
    // Has to happen before the first preparation, which reads the latency from the metadata.
    processor.dsp = std::make_unique<DeclaringDsp> (processor.dsp.release(), c.entries);
    LatencyListener listener;
    processor.addListener (&listener);

    preparePlayer (processor, 8, 2, c.rate, 256);
    EXPECT_EQ (processor.getLatencySamples(), c.expected);
    // An expected latency of 0 equals the starting value, so nothing is announced.
    EXPECT_EQ (listener.latencyChanges, c.expected != 0 ? 1 : 0);

    // The same latency again announces nothing.
    preparePlayer (processor, 8, 2, c.rate, 256);
    EXPECT_EQ (listener.latencyChanges, c.expected != 0 ? 1 : 0);
    processor.removeListener (&listener);
}

// Seconds are multiplied by the rate and the fraction is cut. 0.01 held as a float is slightly too
// small, so 48000 Hz gives 479.99999 and then 479; 0.002 at 44100 Hz gives 88.2 and then 88. A
// frame count other than 0 wins over seconds, and keys must match in case.
INSTANTIATE_TEST_SUITE_P (
    Prepare, DeclaredLatency,
    ::testing::Values (
        LatencyCase{ "SecondsAreHeldAsFloat", { { "latency_sec", "0.01" } }, 48000.0, 479 },
        LatencyCase{ "FramesWin", { { "latency_frames", "64" }, { "latency_sec", "0.5" } }, 48000.0, 64 },
        LatencyCase{ "ZeroFramesFallToSeconds",
                     { { "latency_frames", "0" }, { "latency_sec", "0.002" } },
                     44100.0,
                     88 },
        LatencyCase{ "SamplesKey", { { "latency_samples", "32.9" } }, 48000.0, 32 },
        LatencyCase{ "LastDeclarationHolds",
                     { { "latency_frames", "16" }, { "latency_samples", "24" } },
                     48000.0,
                     24 },
        LatencyCase{ "UnreadableChangesNothing", { { "latency_frames", "soon" } }, 48000.0, 0 },
        LatencyCase{ "NegativeChangesNothing", { { "latency_sec", "-1" } }, 48000.0, 0 },
        LatencyCase{ "OtherKeysIgnored", { { "Latency_Frames", "64" } }, 48000.0, 0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
} // namespace
