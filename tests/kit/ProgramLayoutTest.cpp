/*
 * Builds the plugin editor from the embedded magic_xml document and checks the sizes, textures and
 * film strips of the resulting items. The fixture loads the tree into the processor's state,
 * registers plain factories for the display items and only then creates the editor, from which it
 * takes the root item. The cases look items up from that root by a path of child indices, so
 * reordering elements in the document breaks them even if the window looks the same.
 */
#include "KitTestSupport.h"

#include "resources/EmbeddedResources.h"
#include "kit/MagicPluginEditor.h"
#include "kit/SliderItem.h"
#include "kit/View.h"

#include <gtest/gtest.h>

namespace
{

// The program's own layout document, built by the kit with stand-ins for the display items.
class ProgramLayout : public ::testing::Test
{
protected:
    // The tree and the extra factories must be in place before createEditor, since the items are
    // built from them. A failed ASSERT here also keeps the test body from running, so the cases
    // can use root unchecked.
    void SetUp() override
    {
        int size = 0;
        const auto* data = EmbeddedResources::findEmbeddedResource ("magic_xml", size);
        ASSERT_NE (data, nullptr);
        // The explicit size bounds the read, so the data need not end in a zero byte.
        const auto tree = juce::ValueTree::fromXml (juce::String::fromUTF8 (data, size));
        ASSERT_TRUE (tree.isValid());
        processor.magicState.setGuiValueTree (tree);

        processor.useTestResources = false;
        processor.extraHook = [] (foleys::MagicGUIBuilder& builder)
        {
            // Registers 18 names, from Amp1 to Semitones6.
            for (const auto* stem : { "Amp", "MidiNote", "Semitones" })
                for (int k = 1; k <= 6; ++k)
                    builder.registerFactory (juce::String (stem) + juce::String (k), &kittest::plainFactory);
        };

        editor.reset (processor.createEditor());
        auto* magicEditor = dynamic_cast<foleys::MagicPluginEditor*> (editor.get());
        ASSERT_NE (magicEditor, nullptr);
        root = magicEditor->getRootItem();
        ASSERT_NE (root, nullptr);
    }

    foleys::GuiItem* at (std::initializer_list<int> path) { return kittest::itemAt (root, path); }

    // Members are destroyed in reverse order, so the editor goes before the processor that created
    // it. root belongs to the editor and is not freed here.
    kittest::TestProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    foleys::GuiItem* root = nullptr;
};

TEST_F (ProgramLayout, FixedWindowWithItsThreeBands)
{
    EXPECT_EQ (editor->getWidth(), 800);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_EQ (editor->resizableCorner, nullptr);
    EXPECT_EQ (editor->getConstrainer()->getMaximumWidth(), 800);
    EXPECT_EQ (editor->getConstrainer()->getMinimumHeight(), 400);

    // The bands fill the height exactly: 70 + 1 + 329 = 400.
    EXPECT_EQ (at ({ 0 })->getBounds(), juce::Rectangle<int> (0, 0, 800, 70));
    EXPECT_EQ (at ({ 1 })->getBounds(), juce::Rectangle<int> (0, 70, 800, 1));
    EXPECT_EQ (at ({ 2 })->getBounds(), juce::Rectangle<int> (0, 71, 800, 329));

    // Both bands find their textures, of the bands' own sizes.
    EXPECT_EQ (at ({ 0 })->getBackgroundImage().getBounds(), juce::Rectangle<int> (0, 0, 800, 70));
    EXPECT_EQ (at ({ 2 })->getBackgroundImage().getBounds(), juce::Rectangle<int> (0, 0, 800, 329));
    EXPECT_TRUE (at ({ 0, 0 })->getBackgroundImage().isValid());
}

TEST_F (ProgramLayout, HeaderAndBodyGiveTheirWidths)
{
    const int header[] = { 200, 110, 110, 80, 80 };
    const int headerIndex[] = { 0, 2, 3, 4, 5 };
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (at ({ 0, headerIndex[i] })->getWidth(), header[i]) << i;
    // The five widths above take 580 of the 800 pixels. Only the sum of the other three items is
    // fixed, at 220, so their split may vary.
    EXPECT_EQ (at ({ 0, 1 })->getWidth() + at ({ 0, 6 })->getWidth() + at ({ 0, 7 })->getWidth(), 220);

    // Six columns of 80 and five of 64 between them make 480 + 320 = 800.
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (at ({ 2, i })->getWidth(), i % 2 == 0 ? 80 : 64) << i;
}

TEST_F (ProgramLayout, SwitchesAndKnobsShowTheirFilmStrips)
{
    for (int view : { 4, 5 })
    {
        auto* switchItem = dynamic_cast<foleys::SliderItem*> (at ({ 0, view, 0 }));
        ASSERT_NE (switchItem, nullptr);
        EXPECT_EQ (switchItem->getBounds(), juce::Rectangle<int> (10, 35, 70, 20));
        EXPECT_TRUE (switchItem->getSlider().hasFilmstrip());
        EXPECT_EQ (switchItem->getSlider().getNumFrames(), 2);
        EXPECT_EQ (switchItem->getSlider().getInterval(), 1.0);
    }

    // Steps over the odd, 64-wide columns, so the six 80-wide ones are checked.
    for (int column = 0; column < 11; column += 2)
    {
        auto* knob = dynamic_cast<foleys::SliderItem*> (at ({ 2, column, 0 }));
        ASSERT_NE (knob, nullptr);
        EXPECT_EQ (knob->getHeight(), 100);
        EXPECT_EQ (knob->getSlider().getNumFrames(), 128);
        EXPECT_EQ (knob->getSlider().getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (at ({ 2, column, 1 })->getHeight(), 25);
        EXPECT_EQ (at ({ 2, column, 4 })->getHeight(), 50);
        EXPECT_EQ (at ({ 2, column, 6 })->getHeight(), 50);
    }
}

} // namespace
