#pragma once

#include <JuceHeader.h>

// One line of light text on black, as the About window shows it.
class TextComponent : public juce::Component
{
public:
    explicit TextComponent (const juce::String& textToShow);
    ~TextComponent() override;

    void paint (juce::Graphics& g) override;

    const juce::String text;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextComponent)
};
