#include "kit/MagicGUIBuilder.h"

#include "kit/GuiItem.h"

namespace foleys
{

MagicGUIBuilder::MagicGUIBuilder (MagicGUIState& state)
    : magicState (state)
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

std::unique_ptr<GuiItem> MagicGUIBuilder::createGuiItem (const juce::ValueTree& node)
{
    auto found = factories.find (node.getType().toString());
    if (found == factories.end() || !found->second)
        return {};

    auto item = found->second (*this, node);
    if (item != nullptr)
        item->update();
    return item;
}

} // namespace foleys
