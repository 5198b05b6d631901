/*
 * Resolves element properties and colour text against one chosen style. setStyles picks that style
 * and the lookups read it afterwards; without one, properties come from the element alone and
 * colours from hex digits or JUCE's names. A ValueTree lookup that finds no child returns an
 * invalid tree, which has no properties, so the steps chain without checking each level.
 */
#include "kit/Stylesheet.h"

namespace foleys
{

void Stylesheet::setStyles (const juce::ValueTree& styles)
{
    currentStyle = {};
    if (!styles.isValid())
        return;

    const auto selected = styles.getProperty ("selected").toString();
    if (selected.isNotEmpty())
        currentStyle = styles.getChildWithProperty ("name", selected);

    // A "selected" name that matches no child also lands here, so a stale name falls back to the
    // first "Style" instead of to none.
    if (!currentStyle.isValid())
        currentStyle = styles.getChildWithName ("Style");
}

juce::var Stylesheet::getStyleProperty (const juce::Identifier& name, const juce::ValueTree& node) const
{
    if (node.hasProperty (name))
        return node.getProperty (name);

    if (!currentStyle.isValid())
        return {};

    const auto id = node.getProperty ("id").toString();
    if (id.isNotEmpty())
    {
        const auto nodeStyle = currentStyle.getChildWithName ("Nodes").getChildWithName (id);
        if (nodeStyle.hasProperty (name))
            return nodeStyle.getProperty (name);
    }

    const auto classes = currentStyle.getChildWithName ("Classes");
    for (const auto& className :
         juce::StringArray::fromTokens (node.getProperty ("class").toString(), " ", {}))
    {
        // Two spaces in a row yield an empty token, which would not make a valid Identifier.
        if (className.isEmpty())
            continue;
        const auto classStyle = classes.getChildWithName (className);
        if (classStyle.hasProperty (name))
            return classStyle.getProperty (name);
    }

    const auto typeStyle = currentStyle.getChildWithName ("Types").getChildWithName (node.getType());
    if (typeStyle.hasProperty (name))
        return typeStyle.getProperty (name);

    return {};
}

bool Stylesheet::isHexColour (const juce::String& text)
{
    // "ff8000" and "80ff8000" pass; the short form "fff" and anything with a leading "#" do not.
    return (text.length() == 8 || text.length() == 6) && text.containsOnly ("0123456789abcdefABCDEF");
}

// Tries hex digits, then the palettes in tree order, then JUCE's names, so a palette entry hides a
// JUCE colour of the same name.
juce::Colour Stylesheet::parseColour (const juce::String& text, juce::Colour fallback) const
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return fallback;

    // Hex comes first, so a palette entry whose name reads as hex, such as "facade", is never
    // looked up.
    if (isHexColour (trimmed))
        return parsePlainColour (trimmed, fallback);

    // A palette entry holds a plain colour; entries are not chained, so no lookup can loop.
    if (currentStyle.isValid())
        for (const auto& palette : currentStyle.getChildWithName ("Palettes"))
            if (palette.hasProperty (trimmed))
                return parsePlainColour (palette.getProperty (trimmed).toString().trim(), fallback);

    return parsePlainColour (trimmed, fallback);
}

juce::Colour Stylesheet::parsePlainColour (const juce::String& text, juce::Colour fallback)
{
    if (isHexColour (text))
    {
        // "ff8000" reads as 0x00ff8000, and the OR below makes it 0xffff8000.
        const auto value = (juce::uint32) text.getHexValue32();
        // Six digits carry no alpha and mean an opaque colour.
        return juce::Colour (text.length() == 6 ? (value | 0xff000000u) : value);
    }

    // JUCE's name table lacks its two transparent constants.
    if (text.equalsIgnoreCase ("transparentblack"))
        return juce::Colours::transparentBlack;
    if (text.equalsIgnoreCase ("transparentwhite"))
        return juce::Colours::transparentWhite;

    return juce::Colours::findColourForName (text, fallback);
}

} // namespace foleys
