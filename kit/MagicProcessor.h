#pragma once

#include "kit/MagicGUIBuilder.h"
#include "kit/MagicProcessorState.h"

namespace foleys
{

// An audio processor whose editor the kit builds from magicState's GUI tree.
class MagicProcessor : public juce::AudioProcessor
{
public:
    MagicProcessor();
    explicit MagicProcessor (const BusesProperties& layout);
    ~MagicProcessor() override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }
    bool isMidiEffect() const override { return false; }

    // Called with a fresh builder before any component is made: register item types and triggers.
    virtual void initialiseBuilder (MagicGUIBuilder& builder);
    // The layout used when the GUI tree has no "View": every parameter as a slider.
    virtual juce::ValueTree createGuiValueTree();
    // Called after a state restore by processors that want it; nothing here.
    virtual void postSetStateInformation() {}

    MagicProcessorState magicState{ *this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MagicProcessor)
};

} // namespace foleys
