#include "ProcessorTestSupport.h"

#include <algorithm>

using namespace processor_test;

namespace
{
// Faust keeps its list of live GUI objects private; an explicit instantiation may name a private
// member, which lets the test read the list without touching Faust's header.
template <std::list<GUI*>* list> struct GuiListAccess
{
    friend std::list<GUI*>& faustGuiList() { return *list; }
};
template struct GuiListAccess<&GUI::fGuiList>;
std::list<GUI*>& faustGuiList();

// Control paths in declaration order, from the DSP's published control table.
std::vector<std::string> declaredPaths()
{
    std::vector<std::string> paths{ "/Hextune/Bend_Range", "/Hextune/Brightness" };
    for (int k = 1; k <= 6; ++k)
    {
        for (const auto* leaf :
             { "Envelope_Sensitivity", "Pluck_Sensitivity", "amp_smoothing", "Amplitude", "amp2_speed",
               "amp2", "amp3_speed", "amp3", "coherence", "freq_smoothing", "freq" })
            paths.push_back (analysisPath (k, leaf));
        paths.push_back ("/Hextune/Inputs/In_" + std::to_string (k) + "/gain" + std::to_string (k));
    }
    paths.push_back ("/Hextune/Low_Velocity_Cut");
    paths.push_back ("/Hextune/Pressure");
    return paths;
}

bool isBargraph (const std::string& path)
{
    for (const auto* leaf : { "/Amplitude", "/amp2", "/amp3" })
    {
        const std::string suffix (leaf);
        if (path.size() > suffix.size() &&
            path.compare (path.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    }
    return false;
}

TEST (Construction, HostParametersFollowTheControlsInDeclarationOrder)
{
    FaustPlugInAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto expected = declaredPaths();
    ASSERT_EQ (parameters.size(), 76);
    ASSERT_EQ (expected.size(), 76u);

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = dynamic_cast<FaustPlugInAudioParameterFloat*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID().toStdString(), expected[(size_t) i]) << "index " << i;
        if (isBargraph (expected[(size_t) i]))
        {
            EXPECT_EQ (parameter->convertFrom0to1 (parameters[i]->getDefaultValue()), 0.0f)
                << expected[(size_t) i];
        }
    }

    auto* freq = dynamic_cast<juce::RangedAudioParameter*> (parameters[12]);
    EXPECT_EQ (freq->getName (64), "freq");
    EXPECT_FLOAT_EQ (freq->convertFrom0to1 (parameters[12]->getDefaultValue()), 110.0f);
}

TEST (Construction, ControlsAndPerStringFieldsStartAtTheirInitialValues)
{
    FaustPlugInAudioProcessor processor;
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
        EXPECT_EQ (processor.getChannelLayoutOfBus (true, 0), juce::AudioChannelSet::create7point1());
        EXPECT_EQ (processor.getChannelLayoutOfBus (false, 0), stereo);
    }
}

TEST (Construction, FaustGuiListHoldsParametersThenMidiUntilDestruction)
{
    const auto before = faustGuiList();
    GUI* parameterUI = nullptr;
    GUI* midiUI = nullptr;
    {
        FaustPlugInAudioProcessor processor;
        parameterUI = &processor.parameterUI;
        midiUI = processor.midiUI.get();
        const auto& list = faustGuiList();
        ASSERT_EQ (list.size(), before.size() + 2);
        EXPECT_EQ (*std::next (list.begin(), (long) before.size()), parameterUI);
        EXPECT_EQ (list.back(), midiUI);
    }
    const auto& after = faustGuiList();
    EXPECT_EQ (std::count (after.begin(), after.end(), parameterUI), 0);
    EXPECT_EQ (std::count (after.begin(), after.end(), midiUI), 0);
    EXPECT_EQ (after.size(), before.size());
}

TEST (Construction, BendRangeControlLeavesTheWheelScale)
{
    FaustPlugInAudioProcessor processor;
    processor.getParameters()[0]->setValueNotifyingHost (0.0f);
    EXPECT_EQ (processor.stateUI.getParamValue ("/Hextune/Bend_Range"), 1.0f);
    EXPECT_EQ (processor.bendRange, 48);
}
} // namespace
