#pragma once

#include "kit/GuiItem.h"
#include "kit/MagicGUIBuilder.h"
#include "kit/MagicProcessor.h"

#include <functional>
#include <map>
#include <memory>

namespace kittest
{

// A processor with a few float parameters and nothing else to do.
class TestProcessor : public foleys::MagicProcessor
{
public:
    TestProcessor();

    const juce::String getName() const override { return "Test"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    void initialiseBuilder (foleys::MagicGUIBuilder& builder) override;

    juce::AudioParameterFloat* gain = nullptr;   // "gain", 0..2
    juce::AudioParameterFloat* bend = nullptr;   // "bend", 1..48 step 1
    juce::AudioParameterFloat* toggle = nullptr; // "toggle", 0..1 step 1
    int builderHookCalls = 0;
    // Set to false to use the program's own embedded resources.
    bool useTestResources = true;
    std::function<void (foleys::MagicGUIBuilder&)> extraHook;
};

// Image resources made at run time: "strip4_png" holds four 8x8 frames stacked top to bottom,
// coloured red, green, blue, white; "plain_png" a single 16x10 image; "text_txt" is no image.
const char* findTestResource (const char* name, int& size);
juce::Colour stripFrameColour (int frame);

// An item with no component, standing for the program's own display items.
class PlainItem : public foleys::GuiItem
{
public:
    using foleys::GuiItem::GuiItem;
    juce::Component* getWrappedComponent() override { return nullptr; }
    void update() override {}
};

std::unique_ptr<foleys::GuiItem> plainFactory (foleys::MagicGUIBuilder& builder, const juce::ValueTree& node);

// A builder with the standard types and the test resources.
std::unique_ptr<foleys::MagicGUIBuilder> makeBuilder (foleys::MagicGUIState& state);

juce::ValueTree parseXml (const juce::String& xml);

// The item of a View tree at a path of child indexes.
foleys::GuiItem* itemAt (foleys::GuiItem* root, std::initializer_list<int> path);

} // namespace kittest
