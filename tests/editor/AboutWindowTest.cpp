/*
 * Opens the about box through the processor's "about" trigger, as a click would, and checks its
 * look, its replacement by a second click and its deletion by the close button or with the
 * processor. The processor's aboutWindow pointer and the list of windows on the desktop are
 * checked against each other. A separate test compares a text line's drawing with a reference
 * image, pixel by pixel.
 */
#include "EditorTestSupport.h"

using namespace editor_test;

namespace
{
using AboutWindow = FaustPlugInAudioProcessor::AboutWindow;

std::vector<TextComponent*> linesOf (AboutWindow& window)
{
    std::vector<TextComponent*> lines;
    // Keeps the order of the children, on which the test of the version line relies.
    for (auto* child : window.getChildren())
        if (auto* line = dynamic_cast<TextComponent*> (child))
            lines.push_back (line);
    return lines;
}
} // namespace

class AboutBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (onDesktop<AboutWindow>().empty());
        // The builder is gone when SetUp ends; the trigger registered through it stays with
        // magicState, which is what about() uses.
        foleys::MagicGUIBuilder builder (processor->magicState);
        processor->initialiseBuilder (builder);
    }

    void TearDown() override
    {
        // Does nothing if the test has already reset the processor. A window that outlived it
        // would also spoil the next test's empty start.
        processor.reset();
        EXPECT_TRUE (onDesktop<AboutWindow>().empty());
    }

    void about() { ASSERT_TRUE (processor->magicState.runTrigger ("about")); }

    std::unique_ptr<FaustPlugInAudioProcessor> processor = makeProcessor();
};

TEST_F (AboutBox, OpensOneCentredWindowOfThreeLines)
{
    about();
    const auto open = onDesktop<AboutWindow>();
    ASSERT_EQ (open.size(), 1u);
    auto* window = open.front();
    EXPECT_EQ (processor->aboutWindow.getComponent(), window);

    EXPECT_EQ (window->getName(), "About Hextune");
    EXPECT_EQ (window->getWidth(), 300);
    EXPECT_EQ (window->getHeight(), 200);
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colours::black);
    const auto screen =
        juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds())->userArea;
    // A difference of 1 allows for halving odd sizes in whole pixels.
    EXPECT_NEAR (window->getScreenBounds().getCentreX(), screen.getCentreX(), 1);
    EXPECT_NEAR (window->getScreenBounds().getCentreY(), screen.getCentreY(), 1);

    // Maker, version, author: one 75-pixel block of 300-by-25 lines, centred in the height.
    const auto lines = linesOf (*window);
    ASSERT_EQ (lines.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (lines[(size_t) i]->getBounds().withY (0), juce::Rectangle<int> (0, 0, 300, 25)) << i;
        // The block starts at (200 - 75) / 2 = 62.5, so a first line at either 62 or 63 passes.
        EXPECT_NEAR (lines[(size_t) i]->getY(), 62.5 + 25 * i, 0.5) << i;
        EXPECT_TRUE (lines[(size_t) i]->isVisible());
        EXPECT_TRUE (lines[(size_t) i]->text.isNotEmpty());
    }

    const auto version = lines[1]->text;
    EXPECT_TRUE (version.startsWith ("v0.1.3 ")) << version;
    // "v0.1.3 " takes up indices 0 to 6, so index 7 is the first character after it, and it must
    // lie outside ASCII.
    EXPECT_GT ((int) version[7], 127) << "the symbol after the version";
    EXPECT_TRUE (version.fromLastOccurrenceOf (" ", false, false).containsOnly ("0123456789"));
    // Needed beside the digit check, which an empty string would pass too.
    EXPECT_EQ (version.fromLastOccurrenceOf (" ", false, false).length(), 4);
}

TEST_F (AboutBox, EachClickReplacesTheOpenWindow)
{
    about();
    // A SafePointer turns null when its component is deleted, so it can be tested after the window
    // has gone, where a raw pointer would dangle.
    juce::Component::SafePointer<AboutWindow> first (processor->aboutWindow.getComponent());
    ASSERT_NE (first, nullptr);

    about();
    EXPECT_EQ (first, nullptr) << "the first window is deleted";
    const auto open = onDesktop<AboutWindow>();
    ASSERT_EQ (open.size(), 1u);
    EXPECT_EQ (processor->aboutWindow.getComponent(), open.front());
}

TEST_F (AboutBox, CloseButtonDeletesTheWindowAndANewOneCanOpen)
{
    about();
    juce::Component::SafePointer<AboutWindow> window (processor->aboutWindow.getComponent());
    ASSERT_NE (window, nullptr);

    window->closeButtonPressed();
    EXPECT_EQ (window, nullptr);
    EXPECT_EQ (processor->aboutWindow, nullptr);
    EXPECT_TRUE (onDesktop<AboutWindow>().empty());

    about();
    EXPECT_NE (processor->aboutWindow, nullptr);
    EXPECT_EQ (onDesktop<AboutWindow>().size(), 1u);
}

TEST_F (AboutBox, ClosesWithItsProcessor)
{
    about();
    juce::Component::SafePointer<AboutWindow> window (processor->aboutWindow.getComponent());
    ASSERT_NE (window, nullptr);

    processor.reset();
    EXPECT_EQ (window, nullptr);
    EXPECT_TRUE (onDesktop<AboutWindow>().empty());
}

TEST (TextComponent, DrawsLightTextOnBlack)
{
    TextComponent line ("Hextune");
    EXPECT_EQ (line.getWidth(), 300);
    EXPECT_EQ (line.getHeight(), 25);

    const auto drawn = line.createComponentSnapshot (line.getLocalBounds(), true, 1.0f);

    // The reference: whitesmoke text of height 16, centred, on opaque black.
    juce::Image expected (juce::Image::ARGB, 300, 25, true);
    {
        juce::Graphics g (expected);
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::whitesmoke);
        g.setFont (16.0f);
        g.drawText ("Hextune", juce::Rectangle<float> (0, 0, 300, 25), juce::Justification::centred, true);
    }

    int lit = 0, differing = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 300; ++x)
        {
            const auto pixel = drawn.getPixelAt (x, y);
            EXPECT_EQ (pixel.getAlpha(), 255);
            // Whitesmoke has a brightness of about 0.96, so this counts solid text pixels. Without
            // the count, two blank images would pass as equal.
            lit += pixel.getBrightness() > 0.9f ? 1 : 0;
            // Counted rather than expected one by one, so a mismatch gives one failure instead of
            // up to 7500.
            differing += pixel != expected.getPixelAt (x, y) ? 1 : 0;
        }
    EXPECT_GT (lit, 20);
    EXPECT_EQ (differing, 0);
}
