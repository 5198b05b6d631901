/*
 * Turns a GUI tree into a tree of items, with factories and look-and-feels kept by name and images
 * found through a replaceable lookup. Factories have to be registered first, because an element's
 * type is looked up at the moment its item is made. createGUI() gives the "Styles" child to the
 * style sheet, then passes the "View" child to createGuiItem(), which also makes items of the
 * registered types. Factories receive this builder by reference, so it has to outlive items that
 * keep it.
 */
#include "kit/MagicGUIBuilder.h"

#include "resources/EmbeddedResources.h"
#include "kit/GuiItem.h"
#include "kit/View.h"

namespace foleys
{

MagicGUIBuilder::MagicGUIBuilder (MagicGUIState& state)
    : magicState (state)
    , resourceLookup (&EmbeddedResources::findEmbeddedResource)
{
}

MagicGUIBuilder::~MagicGUIBuilder() = default;

void MagicGUIBuilder::registerFactory (const juce::Identifier& type, Factory factory)
{
    factories.emplace (type.toString(), std::move (factory));
}

void MagicGUIBuilder::registerLookAndFeel (const juce::String& name,
                                           std::unique_ptr<juce::LookAndFeel> lookAndFeel)
{
    // The map owns the object. A second one under a taken name is destroyed and the first stays,
    // so a pointer from getLookAndFeel() holds for the builder's lifetime.
    lookAndFeels.emplace (name, std::move (lookAndFeel));
}

void MagicGUIBuilder::registerJUCELookAndFeels()
{
    registerLookAndFeel ("LookAndFeel_V1", std::make_unique<juce::LookAndFeel_V1>());
    registerLookAndFeel ("LookAndFeel_V2", std::make_unique<juce::LookAndFeel_V2>());
    registerLookAndFeel ("LookAndFeel_V3", std::make_unique<juce::LookAndFeel_V3>());
    registerLookAndFeel ("LookAndFeel_V4", std::make_unique<juce::LookAndFeel_V4>());
}

juce::LookAndFeel* MagicGUIBuilder::getLookAndFeel (const juce::String& name) const
{
    auto found = lookAndFeels.find (name);
    return found == lookAndFeels.end() ? nullptr : found->second.get();
}

bool MagicGUIBuilder::hasFactory (const juce::Identifier& type) const
{
    return factories.find (type.toString()) != factories.end();
}

juce::StringArray MagicGUIBuilder::getFactoryNames() const
{
    juce::StringArray names;
    for (const auto& entry : factories)
        names.add (entry.first);
    return names;
}

void MagicGUIBuilder::setResourceLookup (ResourceLookup lookup)
{
    resourceLookup = std::move (lookup);
}

juce::Image MagicGUIBuilder::findImage (const juce::String& name) const
{
    if (name.isEmpty() || !resourceLookup)
        return {};

    int size = 0;
    const auto* data = resourceLookup (name.toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};

    // The cache keys on the data, so every item naming the same resource shares one decode.
    return juce::ImageCache::getFromMemory (data, size);
}

std::unique_ptr<GuiItem> MagicGUIBuilder::createGuiItem (const juce::ValueTree& node)
{
    std::unique_ptr<GuiItem> item;

    // "View" is matched before the map is searched, so a factory registered under that name is not
    // used.
    if (node.hasType ("View"))
    {
        item = std::make_unique<View> (*this, node);
    }
    else
    {
        auto found = factories.find (node.getType().toString());
        // An entry can hold an empty function, and calling one would throw.
        if (found == factories.end() || !found->second)
            return {};
        item = found->second (*this, node);
    }

    if (item == nullptr)
        return {};

    item->createSubComponents();
    item->updateInternal();
    return item;
}

std::unique_ptr<GuiItem> MagicGUIBuilder::createGUI (const juce::ValueTree& guiTree)
{
    JUCE_ASSERT_MESSAGE_THREAD
    stylesheet.setStyles (guiTree.getChildWithName ("Styles"));
    const auto root = guiTree.getChildWithName ("View");
    // The style sheet has already been replaced when a tree without a "View" ends here.
    if (!root.isValid())
        return {};
    return createGuiItem (root);
}

} // namespace foleys
