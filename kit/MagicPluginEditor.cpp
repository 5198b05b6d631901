/*
 * Builds the item tree of a GUI tree and hosts it as the plug-in's window. The constructor makes
 * the root item first, because size, limits and resize flags are read from its resolved
 * properties; without a root the defaults apply. Limits are set before the size, and each size
 * change is passed on to the root, which fills the whole editor.
 */
#include "kit/MagicPluginEditor.h"

namespace foleys
{

namespace
{
int readSize (const juce::var& value, int fallback)
{
    // A missing or blank value takes the fallback; other text is read as a number and rounded, so
    // "420.6" gives 421.
    const auto text = value.toString().trim();
    return text.isEmpty() ? fallback : juce::roundToInt (text.getFloatValue());
}

bool readFlag (const juce::var& value, bool fallback)
{
    const auto text = value.toString().trim();
    if (text.isEmpty())
        return fallback;
    // Any other text, such as "0" or "on", counts as false.
    return text == "1" || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
}
} // namespace

MagicPluginEditor::MagicPluginEditor (juce::AudioProcessor& processorToEdit,
                                      std::unique_ptr<MagicGUIBuilder> builderToUse,
                                      const juce::ValueTree& guiTree)
    : juce::AudioProcessorEditor (processorToEdit)
    , builder (std::move (builderToUse))
{
    rootItem = builder->createGUI (guiTree);

    // The constrainer wants positive limits: an unbounded side gets a large one, no minimum is 1.
    constexpr int unlimited = 16384;
    int minWidth = 1, maxWidth = unlimited, minHeight = 1, maxHeight = unlimited;
    int width = defaultWidth, height = defaultHeight;
    bool resizable = true, resizeCorner = true;

    if (rootItem != nullptr)
    {
        addAndMakeVisible (*rootItem);
        minWidth = juce::jmax (1, readSize (rootItem->getProperty ("min-width"), 1));
        minHeight = juce::jmax (1, readSize (rootItem->getProperty ("min-height"), 1));
        // A maximum below the minimum is raised to it: 300 against a minimum of 500 becomes 500,
        // which keeps the range valid for the clamping below.
        maxWidth = juce::jmax (minWidth, readSize (rootItem->getProperty ("max-width"), unlimited));
        maxHeight = juce::jmax (minHeight, readSize (rootItem->getProperty ("max-height"), unlimited));
        width = readSize (rootItem->getProperty ("width"), defaultWidth);
        height = readSize (rootItem->getProperty ("height"), defaultHeight);
        resizable = readFlag (rootItem->getProperty ("resizable"), true);
        resizeCorner = readFlag (rootItem->getProperty ("resize-corner"), resizable);
    }

    // Limits first: JUCE's limits call decides resizability by itself, the root's word comes last.
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setResizable (resizable, resizable && resizeCorner);
    setSize (juce::jlimit (minWidth, maxWidth, width), juce::jlimit (minHeight, maxHeight, height));
}

MagicPluginEditor::~MagicPluginEditor()
{
    rootItem.reset();
}

void MagicPluginEditor::paint (juce::Graphics& g)
{
    g.fillAll (getLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId));
}

void MagicPluginEditor::resized()
{
    if (rootItem != nullptr)
        rootItem->setBounds (getLocalBounds());
}

} // namespace foleys
