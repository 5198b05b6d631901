#pragma once

#include "kit/MagicGUIBuilder.h"

namespace foleys
{

// One element of the GUI tree on screen: draws the element's decoration (background, border,
// caption) and holds the component that does the element's work.
class GuiItem : public juce::Component,
                public juce::Value::Listener,
                public juce::ValueTree::Listener,
                public juce::DragAndDropTarget
{
public:
    GuiItem (MagicGUIBuilder& builder, juce::ValueTree node);
    ~GuiItem() override;

    // The component this item shows inside its decoration; null for an item that only decorates.
    virtual juce::Component* getWrappedComponent() = 0;
    // Applies the element's properties to the wrapped component.
    virtual void update() = 0;

    const juce::ValueTree& getNode() const { return configNode; }
    MagicGUIBuilder& getBuilder() { return magicBuilder; }
    MagicGUIState& getMagicState() { return magicBuilder.getMagicState(); }

    // DragAndDropTarget: items take no drops of their own.
    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    // Value::Listener
    void valueChanged (juce::Value& value) override;

protected:
    MagicGUIBuilder& magicBuilder;
    juce::ValueTree configNode;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GuiItem)
};

} // namespace foleys
