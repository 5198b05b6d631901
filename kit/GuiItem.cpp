#include "kit/GuiItem.h"

namespace foleys
{

GuiItem::GuiItem (MagicGUIBuilder& builder, juce::ValueTree node)
    : magicBuilder (builder)
    , configNode (std::move (node))
{
    setOpaque (false);
}

GuiItem::~GuiItem() = default;

bool GuiItem::isInterestedInDragSource (const SourceDetails&)
{
    return false;
}

void GuiItem::itemDropped (const SourceDetails&) {}

void GuiItem::valueChanged (juce::Value&)
{
    update();
}

} // namespace foleys
