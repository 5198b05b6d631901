#pragma once

#include "processor/FaustPlugInAudioProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace processor_test
{
using Bytes = std::vector<int>;

// The block's MIDI as byte lists, in buffer order; every event must sit at position 0.
inline std::vector<Bytes> messagesOf (const juce::MidiBuffer& buffer)
{
    std::vector<Bytes> messages;
    for (const auto metadata : buffer)
    {
        EXPECT_EQ (metadata.samplePosition, 0);
        messages.emplace_back (metadata.data, metadata.data + metadata.numBytes);
    }
    return messages;
}

inline std::string analysisPath (int string, const std::string& leaf)
{
    return "/Hextune/Inputs/In_" + std::to_string (string) + "/Analysis/" + leaf;
}

// Switches JUCE's notion of the wrapper for the lifetime of the object.
class ScopedWrapperType
{
public:
    explicit ScopedWrapperType (juce::AudioProcessor::WrapperType type)
        : previous (juce::PluginHostType::jucePlugInClientCurrentWrapperType)
    {
        juce::PluginHostType::jucePlugInClientCurrentWrapperType = type;
    }
    ~ScopedWrapperType() { juce::PluginHostType::jucePlugInClientCurrentWrapperType = previous; }

private:
    juce::AudioProcessor::WrapperType previous;
};

// Stands in for the analysis of the real DSP: computes nothing, so the values a test puts into the
// DSP's cells are exactly what the conversion reads.
class ScriptedAnalysis : public decorator_dsp
{
public:
    explicit ScriptedAnalysis (base_dsp* analysis)
        : decorator_dsp (analysis)
    {
    }
    void compute (int, FAUSTFLOAT**, FAUSTFLOAT**) override {}
    void compute (double, int, FAUSTFLOAT**, FAUSTFLOAT**) override {}
};

// Plays the processor the way the standalone's player does: channel counts first, then prepare,
// then blocks of the device's size.
inline void preparePlayer (FaustPlugInAudioProcessor& processor, int inputs, int outputs, double rate,
                           int blockSize)
{
    processor.setPlayConfigDetails (inputs, outputs, rate, blockSize);
    processor.prepareToPlay (rate, blockSize);
}

inline juce::MidiBuffer processSilence (FaustPlugInAudioProcessor& processor, int blockSize)
{
    const auto channels =
        juce::jmax (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels());
    juce::AudioBuffer<float> audio (channels, blockSize);
    audio.clear();
    juce::MidiBuffer midi;
    processor.processBlock (audio, midi);
    return midi;
}
} // namespace processor_test
