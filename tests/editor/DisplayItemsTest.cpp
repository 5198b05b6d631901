/*
 * Builds the read-outs by type name through the GUI builder and checks their text, drawing,
 * polling and repainting. Four of the tests walk the readOuts() table, so one loop covers each
 * level, note and semitone item. Drawing is judged pixel by pixel: a snapshot of the component
 * must equal an image that expectedDrawing() renders from the expected text at the same size. The
 * fixture shares one labelled processor and one builder per test; other processors or states are
 * made locally where labels or the program's processor must be absent.
 */
#include "EditorTestSupport.h"

using namespace editor_test;

namespace
{
// What a read-out must look like: the text centred in light grey, nothing else.
juce::Image expectedDrawing (const juce::String& text, int width, int height)
{
    // The image starts cleared to transparent, so pixels the text leaves alone compare equal to
    // those of a non-opaque component.
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.setColour (juce::Colour (0xffe2e2e2));
    // Size, justification, line limit and scale all affect the glyph pixels, so a change to how
    // the read-outs paint must be mirrored here.
    g.drawFittedText (text, 0, 0, width, height, juce::Justification::centred, 3, 0.0f);
    return image;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    // Comparing bounds first keeps the loops, which run over a's size, inside b as well.
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

bool isEmpty (const juce::Image& image)
{
    // A single pixel with any alpha ends the search; an image without pixels counts as empty.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() != 0)
                return false;
    return true;
}
} // namespace

class DisplayItems : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Labelling gives the eighteen texts distinct values, so an item reading the wrong row or
        // string shows up as a wrong text.
        labelDisplayTexts (*processor);
        processor->initialiseBuilder (builder);
    }

    // Must stay declared before builder, which is constructed from this processor's magicState and
    // has to be destroyed before it.
    std::unique_ptr<FaustPlugInAudioProcessor> processor = makeProcessor();
    foleys::MagicGUIBuilder builder{ processor->magicState };
};

TEST_F (DisplayItems, EachTypeShowsItsOwnRowAndString)
{
    for (const auto& entry : readOuts())
    {
        SCOPED_TRACE (entry.type);
        auto item = builder.createGuiItem (juce::ValueTree (entry.type));
        ASSERT_NE (item, nullptr);
        EXPECT_TRUE (entry.isItsItemClass (item.get()));

        auto* component = item->getWrappedComponent();
        ASSERT_NE (component, nullptr);
        EXPECT_TRUE (entry.isItsComponentClass (component));
        EXPECT_EQ (component->getParentComponent(), item.get());
        EXPECT_TRUE (component->isVisible());
        EXPECT_FALSE (component->isOpaque());
        EXPECT_EQ (entry.textOf (component), entry.expectedText);

        // What it draws is exactly its text, centred, on nothing.
        component->setSize (80, 50);
        // A snapshot paints the component directly, so no window is needed.
        const auto drawn = component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (sameImage (drawn, expectedDrawing (entry.expectedText, 80, 50)));
    }
}

TEST_F (DisplayItems, ShowTheTextAsItIsWhenPainted)
{
    // MidiNote2 reads noteText[4]: index i belongs to string 6 - i, and 6 - 2 = 4.
    auto item = builder.createGuiItem (juce::ValueTree ("MidiNote2"));
    ASSERT_NE (item, nullptr);
    auto* component = item->getWrappedComponent();
    ASSERT_NE (component, nullptr);
    // The item was never laid out, so without a size there would be no area to snapshot.
    component->setSize (80, 50);

    // No notification reaches the read-out; the next paint simply draws the new text.
    processor->noteText[4] = "E4";
    EXPECT_TRUE (sameImage (component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f),
                            expectedDrawing ("E4", 80, 50)));

    // An empty text must leave the whole snapshot transparent, with no placeholder or background.
    processor->noteText[4] = "";
    EXPECT_TRUE (isEmpty (component->createComponentSnapshot (component->getLocalBounds(), true, 1.0f)));
}

TEST_F (DisplayItems, StartAtTheProcessorsInitialZero)
{
    // The fixture's processor was already labelled in SetUp(), so the initial texts can only be
    // seen on a new one.
    auto fresh = makeProcessor();
    foleys::MagicGUIBuilder freshBuilder (fresh->magicState);
    fresh->initialiseBuilder (freshBuilder);

    for (const auto& entry : readOuts())
    {
        auto item = freshBuilder.createGuiItem (juce::ValueTree (entry.type));
        ASSERT_NE (item, nullptr);
        ASSERT_NE (item->getWrappedComponent(), nullptr);
        item->getWrappedComponent()->setSize (80, 25);
        EXPECT_TRUE (
            sameImage (item->getWrappedComponent()->createComponentSnapshot ({ 0, 0, 80, 25 }, true, 1.0f),
                       expectedDrawing ("0", 80, 25)))
            << entry.type;
    }
}

TEST (DisplayItemsWithoutTheProgramsProcessor, HaveNoComponent)
{
    ForeignProcessor foreign;
    foleys::MagicGUIBuilder foreignBuilder (foreign.magicState);
    foreign.initialiseBuilder (foreignBuilder);

    foleys::MagicGUIState plainState; // a kit state without any processor
    foleys::MagicGUIBuilder plainBuilder (plainState);
    // initialiseBuilder() registers on the builder it is given, so the foreign processor can also
    // equip a builder whose state has no processor.
    foreign.initialiseBuilder (plainBuilder);

    for (auto* builder : { &foreignBuilder, &plainBuilder })
    {
        for (const auto& entry : readOuts())
        {
            auto item = builder->createGuiItem (juce::ValueTree (entry.type));
            ASSERT_NE (item, nullptr) << entry.type;
            EXPECT_TRUE (entry.isItsItemClass (item.get())) << entry.type;
            // The item itself still exists and has its usual class; it just wraps nothing and adds
            // no child.
            EXPECT_EQ (item->getWrappedComponent(), nullptr) << entry.type;
            EXPECT_EQ (item->getNumChildComponents(), 0) << entry.type;
        }
    }
}

// The texts change every 40 ms; a read-out polling every 33 ms shows each one before the next.
TEST_F (DisplayItems, PollEvery33Milliseconds)
{
    for (const auto& entry : readOuts())
    {
        auto item = builder.createGuiItem (juce::ValueTree (entry.type));
        ASSERT_NE (item, nullptr);
        ASSERT_NE (item->getWrappedComponent(), nullptr) << entry.type;
        EXPECT_EQ (entry.refreshIntervalOf (item->getWrappedComponent()), 33) << entry.type;
    }
}

namespace
{
// Counts the paints of one read-out.
class CountingAmp1 : public Amp1Component
{
public:
    using Amp1Component::Amp1Component;

    void paint (juce::Graphics& g) override
    {
        // Counted before delegating, so the drawing itself stays that of the real read-out.
        ++paints;
        Amp1Component::paint (g);
    }

    int paints = 0;
};
} // namespace

TEST_F (DisplayItems, RepaintOnTheirOwnWhileOnScreen)
{
    // The last argument puts the window on the desktop; the read-out must really be showing for
    // repaints to reach paint().
    juce::DocumentWindow window ("read-out", juce::Colours::black, 0, true);
    window.setUsingNativeTitleBar (true);
    auto readOut = std::make_unique<CountingAmp1> (*processor);
    window.setContentNonOwned (readOut.get(), false);
    window.setSize (80, 25);
    window.setVisible (true);

    // Lets the paints caused by opening the window pass before the count is taken.
    runMessageLoop (100);
    const auto before = readOut->paints;
    // Nobody asks for a repaint here: only the read-out's own 33 ms timer can cause these.
    runMessageLoop (400);
    // 400 ms hold about twelve ticks of 33 ms; asking for four leaves room for late timers and
    // merged repaints.
    EXPECT_GE (readOut->paints - before, 4);

    // The window does not own its content, and readOut, declared later, is destroyed first, so it
    // is detached here.
    window.clearContentComponent();
}
