#pragma once

#include "editor/TextComponent.h"
#include "processor/FaustPlugInAudioProcessor.h"

#include <memory>

// The about box: three centred lines on black. It is a top-level window of its own that deletes
// itself when closed; the processor only keeps a SafePointer to it.
class FaustPlugInAudioProcessor::AboutWindow : public juce::DocumentWindow
{
public:
    explicit AboutWindow (const juce::String& title);
    ~AboutWindow() override;

    // The lines keep the places the constructor gave them, so there is nothing to lay out here.
    void resized() override;
    void closeButtonPressed() override;

private:
    std::unique_ptr<TextComponent> companyText;
    std::unique_ptr<TextComponent> versionText;
    std::unique_ptr<TextComponent> authorText;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutWindow)
};
