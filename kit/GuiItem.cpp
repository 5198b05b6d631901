/*
 * Turns the style properties of one layout node into a drawn box and places a wrapped component
 * inside it. readDecoration looks the properties up through the builder's stylesheet and caches
 * them in members, which paint, getClientBounds and getFlexItem then use. updateInternal is
 * therefore the entry point that makes them current, and a property change on the node runs it
 * again before the parent lays itself out. Gradients are parsed into stops once per refresh and
 * fitted to the box's size at each paint.
 */
#include "kit/GuiItem.h"

#include "resources/EmbeddedResources.h"
#include "kit/Stylesheet.h"

#include <cmath>

namespace foleys
{

namespace
{
// A numeric property; void or an empty text gives the fallback.
float readNumber (const juce::var& value, float fallback)
{
    const auto text = value.toString().trim();
    // Text that is not a number reads as 0, not as the fallback, and trailing letters are ignored:
    // "12px" gives 12.
    return text.isEmpty() ? fallback : text.getFloatValue();
}
} // namespace

GuiItem::GuiItem (MagicGUIBuilder& builder, juce::ValueTree node)
    : magicBuilder (builder)
    , configNode (std::move (node))
{
    setOpaque (false);
    // JUCE keeps listeners per ValueTree object, not per shared node, so the destructor has to
    // remove this one from the same member.
    configNode.addListener (this);
}

GuiItem::~GuiItem()
{
    configNode.removeListener (this);
}

juce::var GuiItem::getProperty (const juce::Identifier& name) const
{
    return magicBuilder.getStylesheet().getStyleProperty (name, configNode);
}

juce::Colour GuiItem::getColourProperty (const juce::Identifier& name, juce::Colour fallback) const
{
    return magicBuilder.getStylesheet().parseColour (getProperty (name).toString(), fallback);
}

// Only stores the pairs; the colours reach the wrapped component at the next readDecoration.
void GuiItem::setColourTranslation (std::vector<std::pair<juce::Identifier, int>> translation)
{
    colourTranslation = std::move (translation);
}

void GuiItem::readDecoration()
{
    margin = readNumber (getProperty ("margin"), 0.0f);
    padding = readNumber (getProperty ("padding"), 0.0f);
    border = juce::jmax (0.0f, readNumber (getProperty ("border"), 0.0f));
    radius = juce::jmax (0.0f, readNumber (getProperty ("radius"), 0.0f));

    const auto& stylesheet = magicBuilder.getStylesheet();
    backgroundColour = getColourProperty ("background-color", juce::Colours::transparentBlack);
    borderColour = getColourProperty ("border-color", juce::Colours::silver);
    captionColour = getColourProperty ("caption-color", juce::Colours::silver);

    // Cleared first, so that removing the property also removes the picture.
    backgroundImage = {};
    const auto imageName = getProperty ("background-image").toString();
    if (imageName.isNotEmpty())
        backgroundImage = magicBuilder.findImage (imageName);

    imagePlacement = getProperty ("image-placement").toString() == "fill"
                         ? juce::RectanglePlacement::fillDestination
                         : juce::RectanglePlacement::centred;
    backgroundAlpha = juce::jlimit (0.0f, 1.0f, readNumber (getProperty ("background-alpha"), 1.0f));
    gradient = parseGradient (getProperty ("background-gradient").toString(), stylesheet);

    caption = getProperty ("caption").toString();
    captionSize = juce::jmax (0.0f, readNumber (getProperty ("caption-size"), 20.0f));

    // A negative maximum means no limit; getFlexItem translates it. A maximum of 0 is a real
    // limit.
    limits.minWidth = readNumber (getProperty ("min-width"), 0.0f);
    limits.maxWidth = readNumber (getProperty ("max-width"), -1.0f);
    limits.minHeight = readNumber (getProperty ("min-height"), 0.0f);
    limits.maxHeight = readNumber (getProperty ("max-height"), -1.0f);

    const auto lookAndFeelName = getProperty ("lookAndFeel").toString();
    // Comes before the colours below, because findColour can fall back on the look-and-feel in
    // force.
    if (lookAndFeelName.isNotEmpty())
        if (auto* named = magicBuilder.getLookAndFeel (lookAndFeelName))
            setLookAndFeel (named);

    if (auto* wrapped = getWrappedComponent())
        for (const auto& [property, colourId] : colourTranslation)
        {
            const auto text = getProperty (property).toString();
            if (text.isNotEmpty())
                wrapped->setColour (colourId, stylesheet.parseColour (text, wrapped->findColour (colourId)));
        }
}

void GuiItem::updateInternal()
{
    // The order matters: resized places the wrapped component from the margin, border, caption and
    // padding read here.
    readDecoration();
    update();
    resized();
    repaint();
}

juce::Rectangle<int> GuiItem::getClientBounds() const
{
    // Takes margin, border, caption strip and padding off in turn. A 200 x 100 item with margin 5,
    // border 2, caption 20 and padding 3 leaves 180 x 60 at (10, 30).
    auto area = getLocalBounds().toFloat().reduced (margin).reduced (border);
    if (caption.isNotEmpty())
        area.removeFromTop (juce::jmin (captionSize, area.getHeight()));
    return area.reduced (padding).toNearestInt();
}

juce::FlexItem GuiItem::getFlexItem()
{
    juce::FlexItem item (*this);
    item.flexGrow = readNumber (getProperty ("flex-grow"), 1.0f);
    item.flexShrink = readNumber (getProperty ("flex-shrink"), 1.0f);
    item.minWidth = limits.minWidth;
    item.minHeight = limits.minHeight;
    item.maxWidth = limits.maxWidth < 0.0f ? (float) juce::FlexItem::notAssigned : limits.maxWidth;
    item.maxHeight = limits.maxHeight < 0.0f ? (float) juce::FlexItem::notAssigned : limits.maxHeight;
    return item;
}

void GuiItem::paint (juce::Graphics& g)
{
    // Only the margin stays unpainted. The layers go from back to front: colour, gradient, image,
    // border, caption.
    const auto box = getLocalBounds().toFloat().reduced (margin);
    if (box.isEmpty())
        return;

    if (!backgroundColour.isTransparent())
    {
        g.setColour (backgroundColour);
        g.fillRoundedRectangle (box, radius);
    }

    if (gradient.isValid())
    {
        g.setGradientFill (gradient.createGradient (box));
        g.fillRoundedRectangle (box, radius);
    }

    if (backgroundImage.isValid())
    {
        // The saved state confines the clip and opacity to the image. The clip is the plain
        // rectangle, so the radius does not round the picture.
        juce::Graphics::ScopedSaveState save (g);
        g.reduceClipRegion (box.toNearestInt());
        g.setOpacity (backgroundAlpha);
        g.drawImage (backgroundImage, box, imagePlacement);
    }

    if (border > 0.0f)
    {
        g.setColour (borderColour);
        // A stroke is centred on its path, so insetting by half its width keeps it inside the box:
        // a border of 4 covers the outer 4 pixels.
        g.drawRoundedRectangle (box.reduced (border * 0.5f), radius, border);
    }

    if (caption.isNotEmpty() && captionSize > 0.0f)
    {
        auto strip = box.reduced (border).removeFromTop (captionSize);
        g.setColour (captionColour);
        g.setFont (captionSize * 0.8f);
        g.drawFittedText (caption, strip.toNearestInt(), juce::Justification::centred, 1);
    }
}

void GuiItem::resized()
{
    if (isContainer())
        return;

    if (auto* wrapped = getWrappedComponent())
        wrapped->setBounds (getClientBounds());
}

bool GuiItem::isInterestedInDragSource (const SourceDetails&)
{
    // Refusing each source means JUCE does not deliver drops here, so itemDropped can stay empty.
    return false;
}

void GuiItem::itemDropped (const SourceDetails&) {}

void GuiItem::valueChanged (juce::Value&)
{
    update();
}

void GuiItem::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    // Listeners also hear changes in nodes below this one; those are not this item's own
    // properties.
    if (tree != configNode)
        return;

    updateInternal();
    // The new limits or flex factors may move the siblings too, so the parent lays out after
    // updateInternal has refreshed them.
    if (auto* parent = getParentComponent())
        parent->resized();
}

// Expects an angle and at least two stops, position first: "linear-gradient(90deg, 0% black, 100%
// white)". Splitting at commas means a colour cannot contain one. A malformed text or stop gives a
// gradient without stops.
GuiItem::Gradient GuiItem::parseGradient (const juce::String& text, const Stylesheet& stylesheet)
{
    Gradient result;
    const auto trimmed = text.trim();
    if (!trimmed.startsWithIgnoreCase ("linear-gradient(") || !trimmed.endsWithChar (')'))
        return result;

    const auto inner =
        trimmed.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
    auto parts = juce::StringArray::fromTokens (inner, ",", {});
    parts.trim();
    if (parts.size() < 3)
        return result;

    result.angleDegrees = parts[0].upToFirstOccurrenceOf ("deg", false, true).getFloatValue();
    for (int i = 1; i < parts.size(); ++i)
    {
        const auto position = parts[i].upToFirstOccurrenceOf ("%", false, false).trim();
        const auto colour = parts[i].fromFirstOccurrenceOf ("%", false, false).trim();
        if (!parts[i].containsChar ('%') || colour.isEmpty())
            return {};
        result.stops.emplace_back (juce::jlimit (0.0f, 1.0f, position.getFloatValue() / 100.0f),
                                   stylesheet.parseColour (colour));
    }
    return result;
}

juce::ColourGradient GuiItem::Gradient::createGradient (juce::Rectangle<float> area) const
{
    // The gradient line passes through the centre and is just long enough for its ends to touch
    // the area's corners, so 0% and 100% are the outermost points in the gradient's direction.
    const auto angle = juce::degreesToRadians (angleDegrees);
    // Y grows downwards, hence the minus: 0 degrees runs from bottom to top, 90 from left to
    // right. At 90 degrees a 200 x 100 area has a half length of 100, so the line spans its full
    // width.
    const auto dx = std::sin (angle), dy = -std::cos (angle);
    const auto halfLength = 0.5f * (std::abs (area.getWidth() * dx) + std::abs (area.getHeight() * dy));
    const auto centre = area.getCentre();
    const juce::Point<float> start (centre.x - dx * halfLength, centre.y - dy * halfLength);
    const juce::Point<float> end (centre.x + dx * halfLength, centre.y + dy * halfLength);

    juce::ColourGradient colourGradient (stops.front().second, start, stops.back().second, end, false);
    // Drops the two colours the constructor placed at 0 and 1, leaving the stops to set them.
    colourGradient.clearColours();
    // Before the first stop and after the last the end colours continue.
    if (stops.front().first > 0.0f)
        colourGradient.addColour (0.0, stops.front().second);
    // Stops at 25% and 75% end up as four colours, at 0, 0.25, 0.75 and 1.
    for (const auto& [position, colour] : stops)
        colourGradient.addColour (position, colour);
    if (stops.back().first < 1.0f)
        colourGradient.addColour (1.0, stops.back().second);
    return colourGradient;
}

} // namespace foleys
