/*
 * Builds processors and inspects them without ever preparing them, so the checks cover what the
 * constructor alone leaves behind: host parameters, initial fields, GUI tree, buses and Faust's
 * GUI registration. The expected parameter table is written out by hand and compared with the
 * processor's list index by index, which makes order part of the check. Two pieces of state reach
 * beyond a single processor: Faust's static list of GUI objects and JUCE's wrapper type. Tests
 * that touch them therefore compare against a snapshot or keep the change inside a scope.
 */
#include "ProcessorTestSupport.h"

#include <algorithm>

using namespace processor_test;

namespace
{
// Faust keeps its list of live GUI objects private; an explicit instantiation may name a private
// member, which lets the test read the list without touching Faust's header.
template <std::list<GUI*>* list> struct GuiListAccess
{
    // Defined inside the template, the function can use the template argument, yet it belongs to
    // the enclosing namespace. Each instantiation defines it anew, so a second one with a
    // different pointer would be a redefinition.
    friend std::list<GUI*>& faustGuiList() { return *list; }
};
// Access checks don't apply to the arguments of an explicit instantiation, so the private member
// may be named here. The instantiation also brings the friend's definition into being.
template struct GuiListAccess<&GUI::fGuiList>;
// A friend defined in a class is invisible to ordinary lookup, and with no arguments there is
// nothing to find it by. This declaration lets the tests call it.
std::list<GUI*>& faustGuiList();

// One host parameter as the DSP declares its control: id (the control path), name (the label),
// range and the default the host sees (0 for bargraphs).
struct ExpectedParameter
{
    std::string id;
    std::string name;
    float min, max, init;
};

// The 76 controls in declaration order, from the DSP's published control table.
std::vector<ExpectedParameter> declaredParameters()
{
    std::vector<ExpectedParameter> parameters{ { "/Hextune/Bend_Range", "Bend Range", 1, 48, 48 },
                                               { "/Hextune/Brightness", "Brightness", 0, 1, 1 } };
    // Strings count from 1 and add twelve controls each, after the two global ones: string k
    // starts at index 2 + 12 * (k - 1), so string 3 starts at 26. With the two controls after the
    // loop that makes 2 + 72 + 2 = 76.
    for (int k = 1; k <= 6; ++k)
    {
        const auto analysis = [k] (const char* leaf) { return analysisPath (k, leaf); };
        const std::vector<ExpectedParameter> string{
            { analysis ("Envelope_Sensitivity"), "Envelope Sensitivity", 0, 1, 0.1f },
            { analysis ("Pluck_Sensitivity"), "Pluck Sensitivity", 0, 0.97f, 0.78f },
            { analysis ("amp_smoothing"), "amp smoothing", 0, 1, 0.01f },
            { analysis ("Amplitude"), "Amplitude", 0, 1, 0 },
            { analysis ("amp2_speed"), "amp2 speed", 0, 1, 0.1f },
            { analysis ("amp2"), "amp2", 0, 1, 0 },
            { analysis ("amp3_speed"), "amp3 speed", 0, 1, 0.13f },
            { analysis ("amp3"), "amp3", 0, 1, 0 },
            { analysis ("coherence"), "coherence", 0, 1, 0 },
            // Declared 0.001, but JUCE gives these parameters (like Faust's own) a step of 0.01, and the
            // default the host sees snaps to it.
            { analysis ("freq_smoothing"), "freq smoothing", 0, 1, 0 },
            { analysis ("freq"), "freq", 20, 1200, 110 },
            { "/Hextune/Inputs/In_" + std::to_string (k) + "/gain" + std::to_string (k),
              "gain" + std::to_string (k), 0, 10, 1 },
        };
        parameters.insert (parameters.end(), string.begin(), string.end());
    }
    parameters.push_back ({ "/Hextune/Low_Velocity_Cut", "Low Velocity Cut", 0, 127, 10 });
    parameters.push_back ({ "/Hextune/Pressure", "Pressure", 0, 1, 1 });
    return parameters;
}

TEST (Construction, HostParametersFollowTheControlsInDeclarationOrder)
{
    FaustPlugInAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto expected = declaredParameters();
    // Both sizes are asserted, not just expected, because the loop indexes the two lists in step.
    ASSERT_EQ (parameters.size(), 76);
    ASSERT_EQ (expected.size(), 76u);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& e = expected[(size_t) i];
        SCOPED_TRACE (e.id);
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID().toStdString(), e.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (64).toStdString(), e.name);
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, e.min);
        EXPECT_EQ (range.end, e.max);
        // The host's default is normalised to 0..1, so it is mapped back first: freq's 110 in
        // 20..1200 is stored as about 0.076. That round trip can cost a rounding error, hence the
        // tolerant comparison, while the bounds must match exactly.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (parameters[i]->getDefaultValue()), e.init);
    }
}

TEST (Construction, ButtonParametersCarryTheHintAndWriteTheirCell)
{
    // The cell outlives the processor that points at it.
    FAUSTFLOAT cell = 0.0f;
    FaustPlugInAudioProcessor processor;
    // The box label becomes the first part of the parameter's path, and the space in the button's
    // label turns into an underscore. The new parameter is appended behind the 76 declared ones,
    // so it is the last.
    processor.parameterUI.openVerticalBox ("Extra");
    processor.parameterUI.addCheckButton ("On Off", &cell);
    processor.parameterUI.closeBox();

    auto* button = dynamic_cast<juce::AudioParameterBool*> (processor.getParameters().getLast());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getParameterID(), "/Extra/On_Off");
    EXPECT_EQ (button->getVersionHint(), 1);
    button->setValueNotifyingHost (1.0f);
    // No message loop runs in between: the write to the cell happens within the notifying call.
    EXPECT_EQ (cell, 1.0f);
}

TEST (Construction, ControlsAndPerStringFieldsStartAtTheirInitialValues)
{
    FaustPlugInAudioProcessor processor;
    // Read through stateUI, since controlMap is still empty at this stage.
    auto& cells = processor.stateUI;
    EXPECT_EQ (cells.getParamValue ("/Hextune/Pressure"), 1.0f);
    EXPECT_EQ (cells.getParamValue ("/Hextune/Brightness"), 1.0f);
    EXPECT_EQ (cells.getParamValue ("/Hextune/Low_Velocity_Cut"), 10.0f);
    EXPECT_EQ (cells.getParamValue ("/Hextune/Bend_Range"), 48.0f);
    EXPECT_FLOAT_EQ (cells.getParamValue (analysisPath (3, "Envelope_Sensitivity")), 0.1f);
    EXPECT_FLOAT_EQ (cells.getParamValue (analysisPath (6, "Pluck_Sensitivity")), 0.78f);
    EXPECT_EQ (cells.getParamValue (analysisPath (1, "freq")), 110.0f);
    EXPECT_EQ (processor.stateUI.fRestored, false);

    EXPECT_EQ (processor.bendRange, 48);
    for (size_t s = 0; s < 6; ++s)
    {
        EXPECT_FALSE (processor.armed[s]);
        EXPECT_TRUE (processor.released[s]);
        EXPECT_EQ (processor.currentNote[s].load(), 0);
        EXPECT_EQ (processor.lastNoteSent[s], 0);
        // 8192 is the centre of the 14-bit pitch wheel (0..16383), meaning no bend.
        EXPECT_EQ (processor.bend[s], 8192);
        EXPECT_EQ (processor.lastBend[s], 8192);
        EXPECT_EQ (processor.level[s].load(), 0.0f);
        EXPECT_EQ (processor.lastLevelSent[s], 0.0f);
        EXPECT_EQ (processor.deviation[s].load(), 0.0f);
        EXPECT_EQ (processor.levelText[s], "0");
        EXPECT_EQ (processor.noteText[s], "0");
        EXPECT_EQ (processor.semitoneText[s], "0");
    }

    // The map is filled by prepare, the port made there.
    EXPECT_TRUE (processor.controlMap.getFullpathMap().empty());
    EXPECT_EQ (processor.midiOutput, nullptr);
    EXPECT_TRUE (processor.firstCall.load());
    // The display texts follow the strings 25 times a second. The timer is a private base, which
    // only a C-style cast reaches.
    EXPECT_EQ (((juce::Timer&) processor).getTimerInterval(), 40);
    EXPECT_NE (processor.magicState.getObjectWithType<foleys::MagicLevelSource> ("output"), nullptr);
    EXPECT_EQ (processor.magicState.getObjectWithType<foleys::MagicLevelSource> ("output"),
               processor.outputLevel);
}

TEST (Construction, EmbeddedLayoutBecomesTheGuiTree)
{
    FaustPlugInAudioProcessor processor;
    const auto& tree = processor.magicState.getGuiTree();
    EXPECT_TRUE (tree.isValid());
    EXPECT_TRUE (tree.hasType ("magic"));
    EXPECT_TRUE (tree.getChildWithName ("View").isValid());
}

TEST (Construction, BusesDependOnTheWrapper)
{
    const auto stereo = juce::AudioChannelSet::stereo();
    {
        // Set before the processor is built, because the bus layout is chosen during construction.
        const ScopedWrapperType standalone (juce::AudioProcessor::wrapperType_Standalone);
        FaustPlugInAudioProcessor processor;
        EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), stereo);
        EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), stereo);
        // The settings panel offers as many inputs as the input bus's default layout.
        EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout().size(), 8);
    }
    {
        const ScopedWrapperType other (juce::AudioProcessor::wrapperType_VST3);
        FaustPlugInAudioProcessor processor;
        // 7.1 is used for its eight channels, one for each input.
        EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::create7point1());
        EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), stereo);
    }
}

TEST (Construction, FaustGuiListHoldsParametersThenMidiUntilDestruction)
{
    // A copy, not a reference: the live list grows and shrinks below, and other GUI objects may
    // already be in it.
    const auto before = faustGuiList();
    GUI* parameterUI = nullptr;
    GUI* midiUI = nullptr;
    {
        FaustPlugInAudioProcessor processor;
        parameterUI = &processor.parameterUI;
        midiUI = processor.midiUI.get();
        const auto& list = faustGuiList();
        ASSERT_EQ (list.size(), before.size() + 2);
        // The first entry past the old ones must be the parameter UI, so the order of registration
        // is checked as well as the count.
        EXPECT_EQ (*std::next (list.begin(), (long) before.size()), parameterUI);
        EXPECT_EQ (list.back(), midiUI);
    }
    const auto& after = faustGuiList();
    // Both pointers dangle by now; they are only compared as addresses, never dereferenced.
    EXPECT_EQ (std::count (after.begin(), after.end(), parameterUI), 0);
    EXPECT_EQ (std::count (after.begin(), after.end(), midiUI), 0);
    EXPECT_EQ (after.size(), before.size());
}

TEST (Construction, BendRangeControlLeavesTheWheelScale)
{
    FaustPlugInAudioProcessor processor;
    // Parameter 0 is Bend Range, and normalised 0 maps to the bottom of 1..48. The cell follows to
    // 1 while the processor's own bendRange stays at 48.
    processor.getParameters()[0]->setValueNotifyingHost (0.0f);
    EXPECT_EQ (processor.stateUI.getParamValue ("/Hextune/Bend_Range"), 1.0f);
    EXPECT_EQ (processor.bendRange, 48);
}
} // namespace
