#pragma once

#include "processor/FaustPlugInAudioProcessor.h"

// The about box: a top-level window that deletes itself when closed.
class FaustPlugInAudioProcessor::AboutWindow : public juce::DocumentWindow
{
public:
    explicit AboutWindow (const juce::String& title)
        : juce::DocumentWindow (title, juce::Colours::black, juce::DocumentWindow::allButtons, true)
    {
    }

    void closeButtonPressed() override { delete this; }
};
