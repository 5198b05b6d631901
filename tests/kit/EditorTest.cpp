/*
 * Exercises the path from a processor to its editor: the state a processor offers on its own, the
 * editor that createEditor builds from that state, and the items inside it. Tests that need a
 * certain layout put a tree into magicState before calling createEditor, and then walk from the
 * editor's root item down to a slider. Moving that slider and reading the parameter back proves
 * the chain is connected from end to end. Every test makes its own processor, so nothing carries
 * over between them.
 */
#include "KitTestSupport.h"

#include "kit/MagicPluginEditor.h"
#include "kit/SliderItem.h"
#include "kit/View.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{

TEST (MagicProcessor, AnswersTheFixedQueries)
{
    kittest::TestProcessor processor;
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.magicState.getProcessor(), &processor);
    EXPECT_EQ (processor.magicState.getVisualiserThread().getThreadName(), "Visualiser Thread");
    EXPECT_FALSE (processor.magicState.getVisualiserThread().isThreadRunning());
}

struct CountingJob : juce::TimeSliceClient
{
    // Runs on the visualiser thread, and the returned 5 asks for the next call in about 5
    // milliseconds.
    int useTimeSlice() override
    {
        ++calls;
        return 5;
    }
    // Written by the visualiser thread while the test thread polls it, hence atomic.
    std::atomic<int> calls{ 0 };
};

TEST (MagicProcessor, VisualiserThreadStartsOnlyForABackgroundJob)
{
    kittest::TestProcessor processor;
    auto& state = processor.magicState;
    state.prepareToPlay (48000.0, 256);
    EXPECT_FALSE (state.getVisualiserThread().isThreadRunning());

    CountingJob job;
    state.addBackgroundJob (&job);
    EXPECT_TRUE (state.getVisualiserThread().isThreadRunning());
    // Waits at most about a second, 200 rounds of 5 ms, and stops at the first call, so a slow
    // machine does not fail the test.
    for (int i = 0; i < 200 && job.calls == 0; ++i)
        juce::Thread::sleep (5);
    EXPECT_GT (job.calls.load(), 0);
    // The job lives on this stack frame, so it has to be taken off the thread before it is
    // destroyed.
    state.removeBackgroundJob (&job);
}

TEST (MagicProcessor, ParameterLookupIsRefreshedByCreateEditor)
{
    kittest::TestProcessor processor;
    // Taken at construction, before the parameters existed.
    EXPECT_EQ (processor.magicState.getParameter ("gain"), nullptr);

    // createEditor hands over ownership. The editor is declared after the processor so that it is
    // destroyed first, as JUCE requires.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (processor.magicState.getParameter ("gain"), processor.gain);
    EXPECT_EQ (processor.magicState.getParameter ("/none"), nullptr);
}

TEST (MagicProcessor, EditorWithoutAViewUsesTheDefaultLayout)
{
    for (const auto* guiTree : { "", "<magic><Styles/></magic>" })
    {
        kittest::TestProcessor processor;
        if (juce::String (guiTree).isNotEmpty())
            processor.magicState.setGuiValueTree (kittest::parseXml (guiTree));

        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto* magicEditor = dynamic_cast<foleys::MagicPluginEditor*> (editor.get());
        ASSERT_NE (magicEditor, nullptr);
        EXPECT_EQ (processor.builderHookCalls, 1);

        auto* root = dynamic_cast<foleys::View*> (magicEditor->getRootItem());
        ASSERT_NE (root, nullptr);
        ASSERT_EQ (root->getNumChildItems(), 3);
        // The default layout has one slider per parameter, in the order in which TestProcessor
        // adds them.
        const juce::StringArray ids{ "gain", "bend", "toggle" };
        for (int i = 0; i < 3; ++i)
        {
            auto* slider = dynamic_cast<foleys::SliderItem*> (root->getChildItem (i));
            ASSERT_NE (slider, nullptr);
            EXPECT_EQ (slider->getControlledParameterID(), ids[i]);
        }

        EXPECT_EQ (root->getBounds(), editor->getLocalBounds());
        EXPECT_FALSE (editor->getLocalBounds().isEmpty());
    }
}

TEST (MagicProcessor, EditorTakesSizeLimitsAndResizabilityFromTheRootView)
{
    struct Case
    {
        const char* root;
        int width, height;
        bool resizable, corner;
        int minWidth, maxWidth, minHeight, maxHeight;
    };
    // A size outside the limits is pulled into them: in the last case 1000 by 100 becomes 700 by
    // 150. Limits that are not given are expected as 1 and 16384, and a root that says nothing
    // about resizing is resizable and has a corner.
    const Case cases[] = {
        { "resizable='1' resize-corner='0' min-width='800' max-width='800' min-height='400' max-height='400'",
          800, 400, true, false, 800, 800, 400, 400 },
        { "resizable='0' width='300' height='200'", 300, 200, false, false, 1, 16384, 1, 16384 },
        { "width='1000' height='100' max-width='700' min-height='150'", 700, 150, true, true, 1, 700, 150,
          16384 },
    };

    for (const auto& c : cases)
    {
        kittest::TestProcessor processor;
        processor.magicState.setGuiValueTree (kittest::parseXml (
            juce::String ("<magic><View ") + c.root + "><Slider parameter='gain'/></View></magic>"));
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());

        EXPECT_EQ (editor->getWidth(), c.width) << c.root;
        EXPECT_EQ (editor->getHeight(), c.height) << c.root;
        EXPECT_EQ (editor->isResizable(), c.resizable) << c.root;
        EXPECT_EQ (editor->resizableCorner != nullptr, c.corner) << c.root;
        auto* constrainer = editor->getConstrainer();
        ASSERT_NE (constrainer, nullptr);
        EXPECT_EQ (constrainer->getMinimumWidth(), c.minWidth) << c.root;
        EXPECT_EQ (constrainer->getMaximumWidth(), c.maxWidth) << c.root;
        EXPECT_EQ (constrainer->getMinimumHeight(), c.minHeight) << c.root;
        EXPECT_EQ (constrainer->getMaximumHeight(), c.maxHeight) << c.root;

        // The attached slider of the built tree moves the processor's parameter.
        auto* slider = dynamic_cast<foleys::SliderItem*> (
            kittest::itemAt (dynamic_cast<foleys::MagicPluginEditor&> (*editor).getRootItem(), { 0 }));
        ASSERT_NE (slider, nullptr);
        // The synchronous notification makes the attachment run inside this call, so the parameter
        // can be read on the next line.
        slider->getSlider().setValue (0.5, juce::sendNotificationSync);
        EXPECT_FLOAT_EQ (processor.gain->get(), 0.5f);
    }
}

TEST (MagicProcessor, EachEditorGetsAFreshBuilderAndTheHookRunsEachTime)
{
    kittest::TestProcessor processor;
    std::unique_ptr<juce::AudioProcessorEditor> first (processor.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> second (processor.createEditor());
    EXPECT_EQ (processor.builderHookCalls, 2);
    // Both editors are still alive here, so different addresses really mean different builders.
    EXPECT_NE (&dynamic_cast<foleys::MagicPluginEditor&> (*first).getBuilder(),
               &dynamic_cast<foleys::MagicPluginEditor&> (*second).getBuilder());
    first.reset();
    // The second editor still works after the first one went.
    auto* slider = dynamic_cast<foleys::SliderItem*> (
        kittest::itemAt (dynamic_cast<foleys::MagicPluginEditor&> (*second).getRootItem(), { 0 }));
    ASSERT_NE (slider, nullptr);
    slider->getSlider().setValue (0.25, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.gain->get(), 0.25f);
}

} // namespace
