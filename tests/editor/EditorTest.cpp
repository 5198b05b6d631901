#include "EditorTestSupport.h"

#include <map>

using namespace editor_test;

namespace
{
juce::Rectangle<int> areaIn (juce::Component& root, juce::Component& component)
{
    return root.getLocalArea (&component, component.getLocalBounds());
}

juce::TextButton* buttonWithText (juce::Component& root, const juce::String& text)
{
    for (auto* button : findAll<juce::TextButton> (root))
        if (button->getButtonText() == text)
            return button;
    return nullptr;
}

// The one component of the tree for which the read-out's class test holds.
juce::Component* readOutIn (juce::Component& root, const ReadOut& entry)
{
    juce::Component* found = nullptr;
    for (auto* component : findAll<juce::Component> (root))
    {
        if (entry.isItsComponentClass (component))
        {
            EXPECT_EQ (found, nullptr) << entry.type << " appears twice";
            found = component;
        }
    }
    return found;
}
juce::StringArray expectedTexts()
{
    juce::StringArray texts;
    for (const auto& entry : readOuts())
        texts.add (entry.expectedText);
    return texts;
}
} // namespace

class Editor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        editor.reset (processor->createEditor());
        ASSERT_NE (editor, nullptr);
    }

    void TearDown() override
    {
        // The shell's order: the editor goes before its processor.
        editor.reset();
        processor.reset();
    }

    // What each read-out of the editor would draw now, in the order of readOuts().
    juce::StringArray textsShown()
    {
        juce::StringArray texts;
        for (const auto& entry : readOuts())
            if (auto* component = readOutIn (*editor, entry))
                texts.add (entry.textOf (component));
        return texts;
    }

    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }

    std::unique_ptr<FaustPlugInAudioProcessor> processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> editor;
};

TEST_F (Editor, Is800By400AndCannotBeResized)
{
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_TRUE (findAll<juce::ResizableCornerComponent> (*editor).empty());

    if (editor->isResizable())
    {
        // Whatever size a window asks for, the editor's limits hold it at 800 by 400.
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        for (auto wanted : { juce::Rectangle<int> (0, 0, 1000, 700), juce::Rectangle<int> (0, 0, 300, 200) })
        {
            constrainer->setBoundsForComponent (editor.get(), wanted, false, false, true, true);
            EXPECT_EQ (editor->getWidth(), 800);
            EXPECT_EQ (editor->getHeight(), 400);
        }
    }
}

TEST_F (Editor, ReadOutsSitInTheirStringsColumns)
{
    std::map<juce::String, juce::Rectangle<int>> areas;
    for (const auto& entry : readOuts())
    {
        auto* component = readOutIn (*editor, entry);
        ASSERT_NE (component, nullptr) << entry.type;
        areas[entry.type] = areaIn (*editor, *component);
        EXPECT_FALSE (areas[entry.type].isEmpty()) << entry.type;
    }

    for (int k = 1; k <= 6; ++k)
    {
        const auto amp = areas["Amp" + juce::String (k)];
        const auto note = areas["MidiNote" + juce::String (k)];
        const auto semitones = areas["Semitones" + juce::String (k)];
        SCOPED_TRACE ("string " + juce::String (k));

        // One column per string, string 6 at the left: 80 wide, 6 columns and 5 equal gaps of 64.
        const int columnLeft = (6 - k) * (80 + 64);
        for (const auto& area : { amp, note, semitones })
        {
            EXPECT_GE (area.getX(), columnLeft - 1);
            EXPECT_LE (area.getRight(), columnLeft + 81);
        }

        // Level under the knob, then note, then deviation; all in the body below the header.
        EXPECT_GT (amp.getY(), 71 + 22 + 100 - 1);
        EXPECT_LE (amp.getBottom(), note.getY());
        EXPECT_LE (note.getBottom(), semitones.getY());
        EXPECT_LE (semitones.getBottom(), 400);
    }
}

TEST_F (Editor, EachReadOutDrawsItsOwnTextInItsOwnPlace)
{
    for (auto* texts : { &processor->levelText, &processor->noteText, &processor->semitoneText })
        for (auto& text : *texts)
            text = {};
    const auto blank = snapshot();

    labelDisplayTexts (*processor);
    const auto labelled = snapshot();

    juce::RectangleList<int> readOutAreas;
    for (const auto& entry : readOuts())
    {
        SCOPED_TRACE (entry.type);
        auto* component = readOutIn (*editor, entry);
        ASSERT_NE (component, nullptr);

        const auto area = areaIn (*editor, *component);
        readOutAreas.add (area);

        int changed = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                changed += blank.getPixelAt (x, y) != labelled.getPixelAt (x, y) ? 1 : 0;
        EXPECT_GT (changed, 10);
    }

    // Through the components: the text of their own row and string.
    EXPECT_EQ (textsShown(), expectedTexts());

    // Nothing outside the read-outs depends on the texts.
    int changedElsewhere = 0;
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 800; ++x)
            if (!readOutAreas.containsPoint ({ x, y }))
                changedElsewhere += blank.getPixelAt (x, y) != labelled.getPixelAt (x, y) ? 1 : 0;
    EXPECT_EQ (changedElsewhere, 0);
}

TEST_F (Editor, ShowsTheBandsAndControlsOfTheLayout)
{
    EXPECT_EQ (findAll<juce::Slider> (*editor).size(), 10u);
    EXPECT_NE (buttonWithText (*editor, "I/O"), nullptr);
    EXPECT_NE (buttonWithText (*editor, "About"), nullptr);

    // Header and body gradients, both blue, the header the lighter; the separator light. The points
    // lie in spacers, where nothing but the band's background is drawn.
    const auto image = snapshot();
    const auto header = image.getPixelAt (236, 60);
    const auto separator = image.getPixelAt (236, 70);
    const auto body = image.getPixelAt (112, 200);
    for (const auto& colour : { header, body })
    {
        EXPECT_GT (colour.getBlue(), colour.getRed() + 60) << colour.toDisplayString (true);
        EXPECT_GT (colour.getBlue(), 100) << colour.toDisplayString (true);
    }
    EXPECT_GT (header.getBrightness(), body.getBrightness());
    EXPECT_GT (separator.getBrightness(), 0.8f) << separator.toDisplayString (true);
}

TEST_F (Editor, LogoAndAboutButtonsOpenTheAboutWindow)
{
    auto* logoButton = buttonWithText (*editor, "");
    auto* aboutButton = buttonWithText (*editor, "About");
    ASSERT_NE (logoButton, nullptr);
    ASSERT_NE (aboutButton, nullptr);

    // The invisible button lies over the logo, the leftmost 200 pixels of the header, and reaches
    // 3 pixels past it on each side (its padding is -3).
    const auto logoArea = areaIn (*editor, *logoButton);
    EXPECT_EQ (logoArea.getX(), -3);
    EXPECT_EQ (logoArea.getRight(), 203);
    EXPECT_LE (logoArea.getBottom(), 70);

    for (auto* button : { logoButton, aboutButton })
    {
        ASSERT_EQ (processor->aboutWindow, nullptr);
        button->triggerClick();
        runMessageLoop (50);
        ASSERT_NE (processor->aboutWindow, nullptr);
        EXPECT_EQ (onDesktop<FaustPlugInAudioProcessor::AboutWindow>().size(), 1u);
        processor->aboutWindow->closeButtonPressed();
    }
}

TEST_F (Editor, SettingsButtonDoesNothingOutsideTheStandaloneApp)
{
    auto* settingsButton = buttonWithText (*editor, "I/O");
    ASSERT_NE (settingsButton, nullptr);
    const auto before = juce::Desktop::getInstance().getNumComponents();
    settingsButton->triggerClick();
    runMessageLoop (50);
    EXPECT_EQ (juce::Desktop::getInstance().getNumComponents(), before);
}

TEST (EditorOfAnotherProcessor, LeavesTheReadOutPlacesEmpty)
{
    ForeignProcessor foreign;
    std::unique_ptr<juce::AudioProcessorEditor> editor (foreign.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getWidth(), 800);

    const auto items = findAll<foleys::GuiItem> (*editor);
    for (const auto& entry : readOuts())
    {
        int found = 0;
        for (auto* item : items)
        {
            if (entry.isItsItemClass (item))
            {
                ++found;
                EXPECT_EQ (item->getWrappedComponent(), nullptr) << entry.type;
                EXPECT_EQ (item->getNumChildComponents(), 0) << entry.type;
            }
        }
        EXPECT_EQ (found, 1) << entry.type;
        EXPECT_EQ (readOutIn (*editor, entry), nullptr) << entry.type;
    }

    // The rest of the window is there as usual.
    EXPECT_EQ (findAll<juce::Slider> (*editor).size(), 10u);
}
