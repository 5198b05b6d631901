#pragma once

#include "kit/MagicGUIState.h"
#include "kit/Stylesheet.h"

#include <functional>
#include <map>
#include <memory>

namespace foleys
{

class GuiItem;

// Makes the component tree of an editor from the GUI tree: each element names an item type, whose
// factory makes the item; "View" elements are the kit's own containers.
class MagicGUIBuilder
{
public:
    using Factory = std::function<std::unique_ptr<GuiItem> (MagicGUIBuilder&, const juce::ValueTree&)>;
    // Finds a named resource's bytes and size, or null and 0.
    using ResourceLookup = std::function<const char*(const char* name, int& size)>;

    explicit MagicGUIBuilder (MagicGUIState& state);
    virtual ~MagicGUIBuilder();

    // The first factory registered under a name stays; later ones under that name are ignored.
    void registerFactory (const juce::Identifier& type, Factory factory);
    // The standard item types: "Slider", "ComboBox", "TextButton", "ToggleButton", "Label", "Plot",
    // "XYDragComponent", "KeyboardComponent", "DrumpadComponent", "Meter", "MidiLearn", "ListBox",
    // "WebBrowserComponent".
    void registerJUCEFactories();
    // JUCE's look-and-feels, which an element selects by name with its "lookAndFeel" property.
    void registerJUCELookAndFeels();
    void registerLookAndFeel (const juce::String& name, std::unique_ptr<juce::LookAndFeel> lookAndFeel);
    juce::LookAndFeel* getLookAndFeel (const juce::String& name) const;

    bool hasFactory (const juce::Identifier& type) const;
    juce::StringArray getFactoryNames() const;

    MagicGUIState& getMagicState() { return magicState; }

    Stylesheet& getStylesheet() { return stylesheet; }
    const Stylesheet& getStylesheet() const { return stylesheet; }

    // Images come from the program's embedded resources unless another lookup is set.
    void setResourceLookup (ResourceLookup lookup);
    juce::Image findImage (const juce::String& name) const;

    // Message thread. Makes the item of one element and, for a container, of its descendants;
    // null when no factory knows the element's name.
    std::unique_ptr<GuiItem> createGuiItem (const juce::ValueTree& node);

    // Message thread. The item tree of a GUI tree's "View", styled by its "Styles"; null without a View.
    std::unique_ptr<GuiItem> createGUI (const juce::ValueTree& guiTree);

private:
    MagicGUIState& magicState;
    Stylesheet stylesheet;
    ResourceLookup resourceLookup;
    std::map<juce::String, Factory> factories;
    std::map<juce::String, std::unique_ptr<juce::LookAndFeel>> lookAndFeels;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MagicGUIBuilder)
};

} // namespace foleys
