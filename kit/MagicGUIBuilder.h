#pragma once

#include "kit/MagicGUIState.h"

#include <functional>
#include <map>
#include <memory>

namespace foleys
{

class GuiItem;

// Makes the component tree of an editor from the GUI tree: each element names an item type, whose
// factory makes the item.
class MagicGUIBuilder
{
public:
    using Factory = std::function<std::unique_ptr<GuiItem> (MagicGUIBuilder&, const juce::ValueTree&)>;

    explicit MagicGUIBuilder (MagicGUIState& state);
    virtual ~MagicGUIBuilder();

    // The first factory registered under a name stays; later ones under that name are ignored.
    void registerFactory (const juce::Identifier& type, Factory factory);
    // The standard item types: "Slider", "ComboBox", "TextButton", "ToggleButton", "Label", "Plot",
    // "XYDragComponent", "KeyboardComponent", "DrumpadComponent", "Meter", "MidiLearn", "ListBox",
    // "WebBrowserComponent".
    void registerJUCEFactories();
    // JUCE's look-and-feels, selectable by name with the "lookAndFeel" property.
    void registerJUCELookAndFeels();
    void registerLookAndFeel (const juce::String& name, std::unique_ptr<juce::LookAndFeel> lookAndFeel);
    juce::LookAndFeel* getLookAndFeel (const juce::String& name) const;

    bool hasFactory (const juce::Identifier& type) const;
    juce::StringArray getFactoryNames() const;

    MagicGUIState& getMagicState() { return magicState; }

    // Makes the item of one element and its children; null when the element's type is unknown.
    std::unique_ptr<GuiItem> createGuiItem (const juce::ValueTree& node);

private:
    MagicGUIState& magicState;
    std::map<juce::String, Factory> factories;
    std::map<juce::String, std::unique_ptr<juce::LookAndFeel>> lookAndFeels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MagicGUIBuilder)
};

} // namespace foleys
