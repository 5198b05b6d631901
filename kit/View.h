#pragma once

#include "kit/GuiItem.h"

#include <memory>
#include <vector>

namespace foleys
{

// The container element "View". Its children flow in a row (or with "flex-direction" "column" in a
// column), each growing and shrinking within its size bounds; with "display" "contents" they are
// placed instead by "pos-x", "pos-y", "pos-width" and "pos-height" in pixels or percent.
class View : public GuiItem
{
public:
    View (MagicGUIBuilder& builder, juce::ValueTree node);
    ~View() override;

    juce::Component* getWrappedComponent() override { return nullptr; }
    void update() override;
    void createSubComponents() override;
    bool isContainer() const override { return true; }

    void resized() override;

    int getNumChildItems() const { return int (children.size()); }
    GuiItem* getChildItem (int index) const;

private:
    void layoutFlex (juce::Rectangle<int> area);
    void layoutContents (juce::Rectangle<int> area);

    std::vector<std::unique_ptr<GuiItem>> children;
    bool isColumn = false;
    bool placesByPosition = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (View)
};

} // namespace foleys
