#pragma once

#include "kit/MagicGUIState.h"

namespace foleys
{

// Learns which MIDI controller moves which parameter and applies incoming controller messages.
class MidiParameterMapper
{
public:
    explicit MidiParameterMapper (juce::AudioProcessor& processor);

    // The next controller message that arrives is mapped onto this parameter.
    void setLearning (const juce::String& parameterId);
    void mapController (int controllerNumber, const juce::String& parameterId);
    void clearMappings();
    juce::String getMappedParameter (int controllerNumber) const;

    // Audio thread: learns or applies the buffer's controller messages.
    void processMidiBuffer (const juce::MidiBuffer& buffer);

private:
    juce::AudioProcessor& processor;
    juce::CriticalSection lock;
    juce::String learning;
    std::map<int, juce::String> mappings;
};

// The state of a processor's GUI: everything of MagicGUIState plus the processor, its parameters
// by id and the thread for plot sources that compute in the background.
class MagicProcessorState : public MagicGUIState
{
public:
    explicit MagicProcessorState (juce::AudioProcessor& processorToUse);
    ~MagicProcessorState() override;

    juce::AudioProcessor* getProcessor() override { return &processor; }

    // Rebuilds the lookup of parameters by id; parameters are usually added after this state exists.
    void updateParameterMap();
    juce::RangedAudioParameter* getParameter (const juce::String& parameterId) const;
    juce::StringArray getParameterIds() const;

    // Created with the state but started only when a background job needs it.
    juce::TimeSliceThread& getVisualiserThread() { return visualiserThread; }
    // Runs the job on the visualiser thread, starting the thread on first use.
    void addBackgroundJob (juce::TimeSliceClient* job);
    void removeBackgroundJob (juce::TimeSliceClient* job);

    juce::ValueTree& getSettings() { return settings; }
    MidiParameterMapper& getMidiLearn() { return midiMapper; }

    void prepareToPlay (double sampleRate, int blockSize) override;
    double getSampleRate() const { return sampleRate; }
    int getBlockSize() const { return blockSize; }

private:
    juce::AudioProcessor& processor;
    std::map<juce::String, juce::RangedAudioParameter*> parameterLookup;
    juce::TimeSliceThread visualiserThread{ "Visualiser Thread" };
    juce::ValueTree settings{ "Settings" };
    MidiParameterMapper midiMapper;
    double sampleRate = 0.0;
    int blockSize = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MagicProcessorState)
};

} // namespace foleys
