/*
 * Links a GUI to its processor: one class turns MIDI controller messages into parameter changes,
 * the other finds parameters by id and runs background jobs. The mapper's lock guards both its
 * table and the id being learned. The mapper searches the processor's own parameter list, whereas
 * getParameter() reads a map that has to be rebuilt after parameters are added.
 */
#include "kit/MagicProcessorState.h"

namespace foleys
{

MidiParameterMapper::MidiParameterMapper (juce::AudioProcessor& processorToUse)
    : processor (processorToUse)
{
}

void MidiParameterMapper::setLearning (const juce::String& parameterId)
{
    const juce::ScopedLock sl (lock);
    // An empty id switches learning off, since processMidiBuffer() tests for a non-empty one.
    learning = parameterId;
}

void MidiParameterMapper::mapController (int controllerNumber, const juce::String& parameterId)
{
    const juce::ScopedLock sl (lock);
    mappings[controllerNumber] = parameterId;
}

void MidiParameterMapper::clearMappings()
{
    const juce::ScopedLock sl (lock);
    // A pending learn request survives this; only the finished mappings go.
    mappings.clear();
}

juce::String MidiParameterMapper::getMappedParameter (int controllerNumber) const
{
    const juce::ScopedLock sl (lock);
    auto found = mappings.find (controllerNumber);
    return found == mappings.end() ? juce::String() : found->second;
}

void MidiParameterMapper::processMidiBuffer (const juce::MidiBuffer& buffer)
{
    const juce::ScopedTryLock sl (lock);
    // Never wait on the audio thread; a message missed while the GUI edits the table is harmless.
    if (!sl.isLocked())
        return;

    for (const auto metadata : buffer)
    {
        const auto message = metadata.getMessage();
        if (!message.isController())
            continue;

        const auto number = message.getControllerNumber();
        // The first controller message takes the waiting id and ends learning. It then goes on to
        // the lookup, so the same message already moves the parameter.
        if (learning.isNotEmpty())
        {
            mappings[number] = learning;
            learning.clear();
        }

        auto found = mappings.find (number);
        if (found == mappings.end())
            continue;

        // Controller values 0 to 127 become 0 to 1, so 64 gives about 0.504. A mapped id that
        // matches no parameter has no effect.
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID() == found->second)
                    ranged->setValueNotifyingHost (float (message.getControllerValue()) / 127.0f);
    }
}

MagicProcessorState::MagicProcessorState (juce::AudioProcessor& processorToUse)
    : processor (processorToUse)
    , midiMapper (processorToUse)
{
    updateParameterMap();
}

MagicProcessorState::~MagicProcessorState()
{
    // Objects held by the base class are destroyed after this body, so a job among them still
    // exists while the thread is being stopped.
    visualiserThread.stopThread (1000);
}

void MagicProcessorState::updateParameterMap()
{
    // The pointers are not owned. Clearing first drops entries for parameters that have left the
    // processor's list.
    parameterLookup.clear();
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            parameterLookup[ranged->getParameterID()] = ranged;
}

juce::RangedAudioParameter* MagicProcessorState::getParameter (const juce::String& parameterId) const
{
    auto found = parameterLookup.find (parameterId);
    return found == parameterLookup.end() ? nullptr : found->second;
}

juce::StringArray MagicProcessorState::getParameterIds() const
{
    juce::StringArray ids;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            ids.add (ranged->getParameterID());
    return ids;
}

void MagicProcessorState::addBackgroundJob (juce::TimeSliceClient* job)
{
    visualiserThread.addTimeSliceClient (job);
    if (!visualiserThread.isThreadRunning())
        visualiserThread.startThread();
}

void MagicProcessorState::removeBackgroundJob (juce::TimeSliceClient* job)
{
    // JUCE waits here for a callback of this job that is in progress. The thread itself keeps
    // running for other jobs.
    visualiserThread.removeTimeSliceClient (job);
}

void MagicProcessorState::prepareToPlay (double newSampleRate, int newBlockSize)
{
    // Stored before the base call, so an object that asks for the rate or block size while
    // preparing gets the new values.
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    MagicGUIState::prepareToPlay (newSampleRate, newBlockSize);
}

} // namespace foleys
