#include "kit/MagicProcessor.h"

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
    magicState.updateParameterMap();

    // Until the kit's own editor is in place the generic one shows the parameters.
    auto builder = std::make_unique<MagicGUIBuilder> (magicState);
    initialiseBuilder (*builder);
    return new juce::GenericAudioProcessorEditor (*this);
}

} // namespace foleys
