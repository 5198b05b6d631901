/*
 * Builds a container's child items from its config node and places them inside its client area.
 * update reads the layout mode from the properties and resized acts on the stored flags, so a
 * changed property shows only after update and then another layout. The vector owns the items; the
 * component tree merely refers to them.
 */
#include "kit/View.h"

namespace foleys
{

namespace
{
// A position in pixels, or with "%" a share of the extent; void or empty gives the fallback.
float readPosition (const juce::var& value, float extent, float fallback)
{
    const auto text = value.toString().trim();
    if (text.isEmpty())
        return fallback;
    // "25%" of an extent of 400 gives 400 * 25 / 100 = 100, while "25" is 25 pixels whatever the
    // extent.
    if (text.endsWithChar ('%'))
        return extent * text.dropLastCharacters (1).getFloatValue() / 100.0f;
    return text.getFloatValue();
}
} // namespace

View::View (MagicGUIBuilder& builder, juce::ValueTree node)
    : GuiItem (builder, std::move (node))
{
}

View::~View()
{
    // The children refer to the builder and maybe to this view's look-and-feel: they go first.
    children.clear();
}

void View::createSubComponents()
{
    // A repeated call replaces the earlier items instead of adding to them.
    children.clear();
    for (const auto& childNode : configNode)
    {
        // Nodes that yield no item are skipped, so an index into children can differ from the
        // node's index in configNode.
        if (auto child = magicBuilder.createGuiItem (childNode))
        {
            addAndMakeVisible (*child);
            children.push_back (std::move (child));
        }
    }
}

GuiItem* View::getChildItem (int index) const
{
    // The range check rejects negative indexes before the cast to size_t would turn them into huge
    // ones.
    return juce::isPositiveAndBelow (index, int (children.size())) ? children[size_t (index)].get() : nullptr;
}

void View::update()
{
    // A missing property reads as empty text, so a flex row is the default.
    isColumn = getProperty ("flex-direction").toString().trim() == "column";
    placesByPosition = getProperty ("display").toString().trim() == "contents";
}

void View::resized()
{
    const auto area = getClientBounds();
    if (placesByPosition)
        layoutContents (area);
    else
        layoutFlex (area);
}

void View::layoutFlex (juce::Rectangle<int> area)
{
    juce::FlexBox flexBox;
    flexBox.flexDirection = isColumn ? juce::FlexBox::Direction::column : juce::FlexBox::Direction::row;
    flexBox.flexWrap = juce::FlexBox::Wrap::noWrap;
    flexBox.alignContent = juce::FlexBox::AlignContent::stretch;
    flexBox.alignItems = juce::FlexBox::AlignItems::stretch;
    flexBox.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    for (auto& child : children)
        flexBox.items.add (child->getFlexItem());

    flexBox.performLayout (area);
}

void View::layoutContents (juce::Rectangle<int> area)
{
    const auto width = float (area.getWidth()), height = float (area.getHeight());
    for (auto& child : children)
    {
        const auto x = readPosition (child->getProperty ("pos-x"), width, 0.0f);
        const auto y = readPosition (child->getProperty ("pos-y"), height, 0.0f);
        // Sizes default to the whole area, so a child without any position properties fills it.
        const auto w = readPosition (child->getProperty ("pos-width"), width, width);
        const auto h = readPosition (child->getProperty ("pos-height"), height, height);
        child->setBounds (
            juce::Rectangle<float> (float (area.getX()) + x, float (area.getY()) + y, w, h).toNearestInt());
    }
}

} // namespace foleys
