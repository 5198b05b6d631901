#include "processor/FaustPlugInAudioProcessor.h"

// One record per input control, in ascending path order: the path, a zero byte, then the value's
// 32 bits least significant byte first. No header, so files of other builds load unchanged.
void FaustPlugInAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    stateUI.getStateInformation (destData);
}

void FaustPlugInAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    stateUI.setStateInformation (data, sizeInBytes);
}
