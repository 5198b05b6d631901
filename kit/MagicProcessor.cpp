/*
 * Assembles an editor on request: it refreshes the parameter lookup, fills a new builder, picks a
 * GUI tree and hands both to the editor. The builder then belongs to that editor, so editors share
 * no factories or look-and-feels.
 */
#include "kit/MagicProcessor.h"

#include "kit/MagicPluginEditor.h"

namespace foleys
{

MagicProcessor::MagicProcessor() = default;

MagicProcessor::MagicProcessor (const BusesProperties& layout)
    : juce::AudioProcessor (layout)
{
}

MagicProcessor::~MagicProcessor() = default;

void MagicProcessor::initialiseBuilder (MagicGUIBuilder& builder)
{
    // An override that skips this leaves "Slider", which the default layout uses, without a
    // factory.
    builder.registerJUCEFactories();
    builder.registerJUCELookAndFeels();
}

juce::ValueTree MagicProcessor::createGuiValueTree()
{
    juce::ValueTree magic ("magic");
    juce::ValueTree view ("View");
    view.setProperty ("flex-direction", "column", nullptr);

    for (const auto& id : magicState.getParameterIds())
    {
        juce::ValueTree slider ("Slider");
        slider.setProperty ("parameter", id, nullptr);
        if (auto* parameter = magicState.getParameter (id))
            slider.setProperty ("caption", parameter->getName (64), nullptr);
        view.appendChild (slider, nullptr);
    }

    magic.appendChild (view, nullptr);
    return magic;
}

juce::AudioProcessorEditor* MagicProcessor::createEditor()
{
    // Parameters are usually added after the state was made; look them up afresh for the items.
    magicState.updateParameterMap();

    auto builder = std::make_unique<MagicGUIBuilder> (magicState);
    initialiseBuilder (*builder);

    // A local handle: switching it to the default layout leaves the state's own tree as it was.
    auto guiTree = magicState.getGuiTree();
    if (!guiTree.getChildWithName ("View").isValid())
        guiTree = createGuiValueTree();

    return new MagicPluginEditor (*this, std::move (builder), guiTree);
}

} // namespace foleys
