#pragma once

#include "processor/FaustJuce.h"
#include "processor/HostParameterUI.h"

#include "kit/MagicProcessor.h"
#include "kit/MagicLevelSource.h"

#include <array>
#include <atomic>
#include <limits>
#include <memory>
#include <string>

// The application's one audio processor: owns the analysis DSP, exposes its controls as host
// parameters and saved state, turns each block's analysis into per-string MIDI and keeps the
// display texts the editor draws.
//
// Per-string numeric arrays are indexed by string number minus one (0 = "In 1"); the three text
// arrays run the other way (0 = "In 6"), in the order the window shows them.
class FaustPlugInAudioProcessor : public foleys::MagicProcessor, private juce::Timer
{
public:
    class AboutWindow;

    static constexpr int numStrings = 6;

    FaustPlugInAudioProcessor();
    ~FaustPlugInAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    void processBlock (juce::AudioBuffer<double>& buffer, juce::MidiBuffer& midiMessages) override;
    bool supportsDoublePrecisionProcessing() const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void initialiseBuilder (foleys::MagicGUIBuilder& builder) override;

    // Audio thread only.
    std::array<bool, numStrings> armed{ false, false, false, false, false, false };
    std::array<bool, numStrings> released{ true, true, true, true, true, true };
    // Written by the audio thread, read by the display timer: one atomic word each, no ordering.
    std::array<std::atomic<int>, numStrings> currentNote{};
    // Audio thread only.
    std::array<int, numStrings> lastNoteSent{};
    // Written by the audio thread, read by the display timer.
    std::array<std::atomic<float>, numStrings> deviation{};
    // Audio thread only.
    std::array<int, numStrings> bend{ 8192, 8192, 8192, 8192, 8192, 8192 };
    std::array<int, numStrings> lastBend{ 8192, 8192, 8192, 8192, 8192, 8192 };
    // The wheel is always scaled to this many semitones; the "Bend Range" control is not wired to it.
    int bendRange = 48;
    std::array<float, numStrings> lastLevelSent{};
    // Written by the audio thread, read by the display timer.
    std::array<std::atomic<float>, numStrings> level{};

    // Rebuilt by the display timer, drawn by the editor's items; message thread only.
    std::array<juce::String, numStrings> levelText{ "0", "0", "0", "0", "0", "0" };
    std::array<juce::String, numStrings> noteText{ "0", "0", "0", "0", "0", "0" };
    std::array<juce::String, numStrings> semitoneText{ "0", "0", "0", "0", "0", "0" };

    // Filled by every prepare; the audio thread and the timer read and write controls through it.
    MapUI controlMap;
    std::unique_ptr<juce::MidiOutput> midiOutput;
    juce::Component::SafePointer<AboutWindow> aboutWindow;
    // Owned by magicState.
    foleys::MagicLevelSource* outputLevel = nullptr;
    std::unique_ptr<juce_midi_handler> midiHandler;
    std::unique_ptr<MidiUI> midiUI;
    // The analysis DSP, possibly inside adapters that own it.
    std::unique_ptr<base_dsp> dsp;
    JuceStateUI stateUI;
    HostParameterUI parameterUI{ this };
    // Set by prepare; the next block adapts the DSP to the channel layout and clears it.
    std::atomic<bool> firstCall{ true };

private:
    static BusesProperties makeBusesProperties();

    void timerCallback() override;

    template <typename SampleType>
    void process (juce::AudioBuffer<SampleType>& buffer, juce::MidiBuffer& midiMessages);

    void adaptDsp();
    template <typename SampleType> void runDsp (juce::AudioBuffer<SampleType>& buffer);
    template <typename SampleType> void silenceExtraOutputs (juce::AudioBuffer<SampleType>& buffer);
    void convertString (int string, juce::MidiBuffer& midiMessages);
    void emit (const juce::MidiMessage& message, juce::MidiBuffer& midiMessages);

    // Silent and scratch buffers of the channel adapter hold this many samples; longer blocks are
    // run in pieces of this size. At least 4096, more when prepare announces bigger blocks.
    int adapterBufferSize = 4096;
    // The longest block the current adapter chain takes in one compute call.
    int maxComputeSamples = std::numeric_limits<int>::max();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FaustPlugInAudioProcessor)
};
