#pragma once

#include "kit/GuiItem.h"
#include "kit/MagicGUIBuilder.h"

#include <memory>

namespace foleys
{

// The editor the kit makes for a MagicProcessor: the item tree of the GUI tree's root "View",
// sized and limited by the root's "width", "height", "min-width", "max-width", "min-height",
// "max-height", "resizable" and "resize-corner".
class MagicPluginEditor : public juce::AudioProcessorEditor
{
public:
    MagicPluginEditor (juce::AudioProcessor& processorToEdit, std::unique_ptr<MagicGUIBuilder> builder,
                       const juce::ValueTree& guiTree);
    ~MagicPluginEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    GuiItem* getRootItem() const { return rootItem.get(); }
    MagicGUIBuilder& getBuilder() const { return *builder; }

    // Used when the root names no size.
    static constexpr int defaultWidth = 600;
    static constexpr int defaultHeight = 400;

private:
    // The items refer to the builder (factories, style sheet, look-and-feels): it outlives them.
    std::unique_ptr<MagicGUIBuilder> builder;
    std::unique_ptr<GuiItem> rootItem;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MagicPluginEditor)
};

} // namespace foleys
