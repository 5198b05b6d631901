#pragma once

#include <JuceHeader.h>

namespace foleys
{

// The style sheet of a GUI tree: "Styles" holds "Style" elements; the selected one (or the first)
// has "Nodes" (properties by element id), "Classes" (named bundles an element opts into with its
// "class" list), "Types" (defaults for every element of a type) and "Palettes" (named colours).
class Stylesheet
{
public:
    Stylesheet() = default;

    // Takes the style to use from a "Styles" element; an invalid tree leaves no style.
    void setStyles (const juce::ValueTree& styles);
    const juce::ValueTree& getCurrentStyle() const { return currentStyle; }

    // The element's own value wins, then its id's node style, then its classes in the order it
    // names them, then its type's defaults. Void when nobody sets the property.
    juce::var getStyleProperty (const juce::Identifier& name, const juce::ValueTree& node) const;

    // Colours are AARRGGBB hex digits in either case, a palette entry, or a JUCE colour name.
    juce::Colour parseColour (const juce::String& text, juce::Colour fallback = {}) const;

    static bool isHexColour (const juce::String& text);
    // Hex digits or a JUCE colour name, without the palette.
    static juce::Colour parsePlainColour (const juce::String& text, juce::Colour fallback);

private:
    juce::ValueTree currentStyle;
};

} // namespace foleys
