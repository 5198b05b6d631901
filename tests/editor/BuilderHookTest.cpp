/*
 * Checks what the processor's initialiseBuilder hook does to a GUI builder, to the processor's
 * state and to open windows. Item types land in the builder's factory, triggers in the processor's
 * magicState, which outlives the builders. The title-bar tests set up the open windows first, then
 * run the hook, because it acts on the windows it finds at that moment.
 */
#include "EditorTestSupport.h"

using namespace editor_test;

namespace
{
const char* const standardTypes[] = {
    "Slider",    "ComboBox",        "TextButton",         "ToggleButton",     "Label",
    "Plot",      "XYDragComponent", "KeyboardComponent",  "DrumpadComponent", "Meter",
    "MidiLearn", "ListBox",         "WebBrowserComponent"
};

juce::StringArray programTypes()
{
    juce::StringArray types;
    // Three stems with numbers 1 to 6 give 18 types, 31 together with the 13 standard ones.
    for (const char* stem : { "Amp", "MidiNote", "Semitones" })
        for (int k = 6; k >= 1; --k)
            types.add (stem + juce::String (k));
    return types;
}
} // namespace

TEST (BuilderHook, RegistersTheStandardAndTheProgramItemTypes)
{
    auto processor = makeProcessor();
    foleys::MagicGUIBuilder builder (processor->magicState);
    processor->initialiseBuilder (builder);

    juce::StringArray expected (standardTypes, (int) std::size (standardTypes));
    expected.addArray (programTypes());

    auto registered = builder.getFactoryNames();
    registered.sort (false);
    expected.sort (false);
    // Compares whole sorted lists, so an extra or doubled type fails as well as a missing one, and
    // the order of registration does not matter.
    EXPECT_EQ (registered, expected);
}

TEST (BuilderHook, RegistersBothTriggersOncePerName)
{
    auto processor = makeProcessor();
    // Two builders in turn on one processor stand for an editor opened twice; the second run must
    // not add the names again.
    for (int editor = 0; editor < 2; ++editor)
    {
        foleys::MagicGUIBuilder builder (processor->magicState);
        processor->initialiseBuilder (builder);
    }

    auto triggers = processor->magicState.getTriggerIds();
    triggers.sort (false);
    EXPECT_EQ (triggers, juce::StringArray ("about", "audio-settings"));
}

TEST (BuilderHook, LayoutTypesTheHookDoesNotKnowGiveNoItem)
{
    auto processor = makeProcessor();
    foleys::MagicGUIBuilder builder (processor->magicState);
    processor->initialiseBuilder (builder);

    // Near misses: numbers just outside 1 to 6, the wrong case, no number, and a valid name with a
    // suffix.
    for (const char* type : { "Amp0", "Amp7", "amp1", "Semitones", "MidiNote1Component" })
        EXPECT_EQ (builder.createGuiItem (juce::ValueTree (type)), nullptr) << type;
}

// The title-bar switch: only a standalone processor, and only while the main window is alone.
class TitleBarSwitch : public ::testing::Test
{
protected:
    static std::unique_ptr<juce::DocumentWindow> makeWindow (const char* name)
    {
        auto window = std::make_unique<juce::DocumentWindow> (name, juce::Colours::grey,
                                                              juce::DocumentWindow::allButtons, true);
        // Starts from a known state, so a native title bar found later can only come from the
        // hook.
        window->setUsingNativeTitleBar (false);
        window->setSize (200, 100);
        return window;
    }

    static void runHook (FaustPlugInAudioProcessor& processor)
    {
        foleys::MagicGUIBuilder builder (processor.magicState);
        processor.initialiseBuilder (builder);
    }

    // The hook's choice depends on the number of top-level windows, so one left over from another
    // test would change the outcome.
    void SetUp() override { ASSERT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0); }
};

TEST_F (TitleBarSwitch, StandaloneWithOneWindowSwitchesItToTheNativeTitleBar)
{
    auto mainWindow = makeWindow ("main");
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    runHook (*processor);
    EXPECT_TRUE (mainWindow->isUsingNativeTitleBar());
}

TEST_F (TitleBarSwitch, StandaloneWithASecondWindowChangesNothing)
{
    auto mainWindow = makeWindow ("main");
    auto other = makeWindow ("other");
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_Standalone);
    runHook (*processor);
    EXPECT_FALSE (mainWindow->isUsingNativeTitleBar());
    EXPECT_FALSE (other->isUsingNativeTitleBar());
}

TEST_F (TitleBarSwitch, OtherWrappersChangeNoWindow)
{
    // With a single window open, the wrapper type alone decides that nothing changes.
    auto mainWindow = makeWindow ("main");
    for (auto type : { juce::AudioProcessor::wrapperType_Undefined, juce::AudioProcessor::wrapperType_VST3,
                       juce::AudioProcessor::wrapperType_AudioUnit })
    {
        // Each processor lasts for one pass, while the window stays and would show a change made
        // by any of them.
        auto processor = makeProcessor (type);
        runHook (*processor);
        EXPECT_FALSE (mainWindow->isUsingNativeTitleBar()) << type;
    }
}
