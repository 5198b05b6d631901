/*
 * Provides what the kit tests share: a small processor, resources encoded in memory, a ready
 * builder and helpers for trees. A test either creates an editor, in which case TestProcessor's
 * builder hook installs the test resources, or takes a builder from makeBuilder, which installs
 * the same ones. The pictures are drawn and encoded on first use, so no files are needed.
 */
#include "KitTestSupport.h"

#include "kit/View.h"

namespace kittest
{

TestProcessor::TestProcessor()
{
    gain = new juce::AudioParameterFloat (juce::ParameterID ("gain", 1), "Gain", 0.0f, 2.0f, 1.0f);
    bend = new juce::AudioParameterFloat (juce::ParameterID ("bend", 1), "Bend",
                                          juce::NormalisableRange<float> (1.0f, 48.0f, 1.0f), 48.0f);
    toggle = new juce::AudioParameterFloat (juce::ParameterID ("toggle", 1), "Toggle",
                                            juce::NormalisableRange<float> (0.0f, 1.0f, 1.0f), 1.0f);
    // The processor takes ownership, so the raw pointers stay valid as long as it lives. The order
    // here is also the order of the sliders in the default layout.
    addParameter (gain);
    addParameter (bend);
    addParameter (toggle);
}

// The base hook runs first and extraHook last, so a test can add to or replace what the earlier
// steps set up.
void TestProcessor::initialiseBuilder (foleys::MagicGUIBuilder& builder)
{
    ++builderHookCalls;
    foleys::MagicProcessor::initialiseBuilder (builder);
    if (useTestResources)
        builder.setResourceLookup (&findTestResource);
    if (extraHook)
        extraHook (builder);
}

// Used both to draw the strip and to check it, so the two cannot disagree. Frames outside 0 to 3
// are clamped: -1 gives red and 7 gives white.
juce::Colour stripFrameColour (int frame)
{
    static const juce::Colour colours[] = { juce::Colours::red, juce::Colours::lime, juce::Colours::blue,
                                            juce::Colours::white };
    return colours[juce::jlimit (0, 3, frame)];
}

namespace
{
juce::MemoryBlock pngOf (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::PNGImageFormat().writeImageToStream (image, stream);
    return stream.getMemoryBlock();
}

struct TestResources
{
    TestResources()
    {
        juce::Image strip (juce::Image::ARGB, 8, 32, true);
        // Frame n fills the rows from 8n to 8n + 7, so frame 2 covers 16 to 23.
        for (int frame = 0; frame < 4; ++frame)
            strip.clear ({ 0, frame * 8, 8, 8 }, stripFrameColour (frame));
        strip4 = pngOf (strip);

        juce::Image plain (juce::Image::ARGB, 16, 10, true);
        plain.clear (plain.getBounds(), juce::Colours::yellow);
        plainImage = pngOf (plain);
    }

    juce::MemoryBlock strip4, plainImage;
    const juce::String text{ "not an image" };
};
} // namespace

const char* findTestResource (const char* name, int& size)
{
    // Built on the first call and kept until the program ends, so the returned pointers stay valid
    // for any caller.
    static const TestResources resources;
    const juce::String wanted (name);
    if (wanted == "strip4_png")
    {
        size = int (resources.strip4.getSize());
        return static_cast<const char*> (resources.strip4.getData());
    }
    if (wanted == "plain_png")
    {
        size = int (resources.plainImage.getSize());
        return static_cast<const char*> (resources.plainImage.getData());
    }
    if (wanted == "text_txt")
    {
        // The size counts bytes without the closing null, 12 for this text.
        size = int (resources.text.getNumBytesAsUTF8());
        return resources.text.toRawUTF8();
    }
    size = 0;
    return nullptr;
}

std::unique_ptr<foleys::GuiItem> plainFactory (foleys::MagicGUIBuilder& builder, const juce::ValueTree& node)
{
    return std::make_unique<PlainItem> (builder, node);
}

std::unique_ptr<foleys::MagicGUIBuilder> makeBuilder (foleys::MagicGUIState& state)
{
    auto builder = std::make_unique<foleys::MagicGUIBuilder> (state);
    builder->registerJUCEFactories();
    builder->setResourceLookup (&findTestResource);
    return builder;
}

juce::ValueTree parseXml (const juce::String& xml)
{
    // Text that is not well-formed XML gives an invalid tree, not an exception.
    return juce::ValueTree::fromXml (xml);
}

// An empty path returns the root itself. The result is null as soon as a step has to go through
// something that is not a View, including a null item.
foleys::GuiItem* itemAt (foleys::GuiItem* root, std::initializer_list<int> path)
{
    auto* item = root;
    for (auto index : path)
    {
        auto* view = dynamic_cast<foleys::View*> (item);
        if (view == nullptr)
            return nullptr;
        item = view->getChildItem (index);
    }
    return item;
}

} // namespace kittest
