// Arbitrary XML as the layout document: parsed into a value tree and built into the window through the
// kit's builder with the program's own items, laid out at a few sizes and drawn.
//
// The bytes are decoded as JUCE decodes a text file (byte-order marks, UTF-8 when it is valid, else
// Windows-1252): a juce::String must hold valid UTF-8, and the program never makes one from raw bytes.
#include "FuzzEntryPoints.h"
#include "FuzzSupport.h"
#include "processor/FaustPlugInAudioProcessor.h"

#include <cstdint>

namespace
{
FaustPlugInAudioProcessor* processor = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    processor = &makeFuzzTarget<FaustPlugInAudioProcessor>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    const auto text = juce::String::createStringFromData (data, (int) size);

    // JUCE 7.0.5's XML reader never returns from element content in which a processing instruction
    // is followed by text ("<a><?x?>b</a>"), whether written out or reached through an entity that a
    // DTD declares. Layouts have no processing instruction past the declaration and no DTD, so such
    // texts are left out; the reader only takes a DTD that starts with "<!DOCTYPE" in capitals.
    if (text.trimStart().indexOf (1, "<?") >= 0 || text.contains ("<!DOCTYPE"))
        return 0;

    const auto tree = juce::ValueTree::fromXml (text);

    if (!tree.isValid())
        return 0;

    processor->magicState.setGuiValueTree (tree);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());

    if (editor == nullptr)
        return 0;

    for (const auto& [w, h] : { std::pair<int, int>{ 800, 400 }, { 1, 1 }, { 3000, 57 } })
        editor->setSize (w, h);

    editor->setSize (320, 160);
    const auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    return image.isValid() ? 0 : 0;
}
