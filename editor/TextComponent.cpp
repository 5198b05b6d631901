/*
 * Starts at 300 by 25 pixels and paints a text fixed at construction, which ends in an ellipsis
 * when it is too wide.
 */
#include "editor/TextComponent.h"

TextComponent::TextComponent (const juce::String& textToShow)
    : text (textToShow)
{
    setSize (300, 25);
}

TextComponent::~TextComponent() = default;

void TextComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (juce::Colours::whitesmoke);
    g.setFont (16.0f);
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centred, true);
}
