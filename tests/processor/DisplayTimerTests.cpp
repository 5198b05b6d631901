#include "ProcessorTestSupport.h"

#include <limits>

using namespace processor_test;

namespace
{
class DisplayTimer : public ::testing::Test
{
protected:
    void SetUp() override { preparePlayer (processor, 8, 2, 48000.0, 256); }

    // Runs the message loop until the processor's 40 ms timer has ticked once more.
    void waitForTick()
    {
        processor.levelText[5] = "stale";
        const auto deadline = juce::Time::getMillisecondCounter() + 5000;
        while (processor.levelText[5] == "stale" && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        ASSERT_NE (processor.levelText[5], "stale") << "the display timer did not tick";
    }

    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        for (auto* p : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p); ranged->getParameterID() == id)
                return *ranged;
        ADD_FAILURE() << "no parameter " << id;
        return dynamic_cast<juce::RangedAudioParameter&> (*processor.getParameters()[0]);
    }

    FaustPlugInAudioProcessor processor;
};

TEST_F (DisplayTimer, SwitchesAboveFourTenthsSnapToOn)
{
    // Each switch on its own, the other held off.
    for (const auto& [path, other] : { std::pair{ "/Hextune/Pressure", "/Hextune/Brightness" },
                                       { "/Hextune/Brightness", "/Hextune/Pressure" } })
    {
        for (const auto& [value, expected] :
             { std::pair{ 0.7f, 1.0f }, { 0.4f, 1.0f }, { 0.3f, 0.3f }, { 0.0f, 0.0f } })
        {
            processor.controlMap.setParamValue (path, value);
            processor.controlMap.setParamValue (other, 0.0f);
            waitForTick();
            EXPECT_EQ (processor.controlMap.getParamValue (path), expected) << path << " " << value;
            EXPECT_EQ (processor.controlMap.getParamValue (other), 0.0f) << path << " " << value;
        }
    }
}

// The values a host parameter announces to its listeners (the host, the GUI's attachments). The
// Faust parameter keeps its value in the DSP's cell, so announcements are what the host sees.
struct Announcements : juce::AudioProcessorParameter::Listener
{
    explicit Announcements (juce::RangedAudioParameter& p)
        : parameter (p)
    {
        parameter.addListener (this);
    }
    ~Announcements() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float newValue) override
    {
        values.push_back (parameter.convertFrom0to1 (newValue));
    }
    void parameterGestureChanged (int, bool) override {}

    juce::RangedAudioParameter& parameter;
    std::vector<float> values;
};

TEST_F (DisplayTimer, SnappedSwitchReachesItsHostParameterOneTickLater)
{
    auto& pressure = parameter ("/Hextune/Pressure");
    waitForTick();
    Announcements announced (pressure);

    pressure.setValueNotifyingHost (0.7f);
    EXPECT_FLOAT_EQ (processor.controlMap.getParamValue ("/Hextune/Pressure"), 0.7f);
    waitForTick();
    // The snap writes the cell only; the parameter learns it when the next tick finds it changed.
    EXPECT_EQ (processor.controlMap.getParamValue ("/Hextune/Pressure"), 1.0f);
    waitForTick();
    EXPECT_EQ (announced.values, (std::vector<float>{ 0.7f, 1.0f }));
}

// A cell outside its control's range, as a saved state can bring it (a stored value is stored
// unchanged), and then a value within the range.
struct OutOfRangeCase
{
    const char* name;
    std::string path;
    float outside;
    float inside;

    friend void PrintTo (const OutOfRangeCase& c, std::ostream* os) { *os << c.name; }
};

class OutOfRangeCell : public DisplayTimer, public ::testing::WithParamInterface<OutOfRangeCase>
{
protected:
    void restore (const std::string& path, float value)
    {
        juce::MemoryBlock state;
        {
            juce::MemoryOutputStream out (state, false);
            out.write (path.data(), path.size());
            out.writeByte (0);
            out.writeFloat (value);
        }
        processor.setStateInformation (state.getData(), (int) state.getSize());
    }
};

TEST_P (OutOfRangeCell, IsNotPassedToItsParameterAndKeepsItsValue)
{
    const auto& c = GetParam();
    auto& hostParameter = parameter (c.path);
    waitForTick();
    Announcements announced (hostParameter);

    restore (c.path, c.outside);
    waitForTick();
    waitForTick();
    EXPECT_TRUE (announced.values.empty());
    // Passed on, the parameter would clamp the value and write the bound back into the cell.
    EXPECT_EQ (processor.controlMap.getParamValue (c.path), c.outside);

    restore (c.path, c.inside);
    waitForTick();
    ASSERT_EQ (announced.values.size(), 1u);
    EXPECT_NEAR (announced.values[0], c.inside, 0.001f);
}

INSTANTIATE_TEST_SUITE_P (DisplayTimer, OutOfRangeCell,
                          ::testing::Values (OutOfRangeCase{ "InfiniteFreq", analysisPath (2, "freq"),
                                                             std::numeric_limits<float>::infinity(), 610.0f },
                                             OutOfRangeCase{ "NegativeGain", "/Hextune/Inputs/In_2/gain2",
                                                             -1.0f, 3.0f }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

struct TextCase
{
    float deviation;
    const char* semitones;
    float level;
    const char* levelText;
    int note;
    const char* noteText;
};

TEST_F (DisplayTimer, TextsShowEachStringFromString6Down)
{
    const TextCase cases[] = {
        { 0.25f, "0.2", 126.99f, "126", 60, "60" }, { 0.75f, "0.8", 0.99f, "0", 40, "40" },
        { 1.26f, "1.3", 127.0f, "127", -3, "-3" },  { 0.35f, "0.3", 64.5f, "64", 0, "0" },
        { -0.04f, "-0.0", 3.0f, "3", 127, "127" },  { -0.25f, "-0.2", 0.0f, "0", 86, "86" },
    };

    // Case i goes to text index i, which is string 6 - i.
    for (size_t i = 0; i < 6; ++i)
    {
        const auto s = 5 - i;
        processor.deviation[s] = cases[i].deviation;
        processor.level[s] = cases[i].level;
        processor.currentNote[s] = cases[i].note;
    }
    waitForTick();

    for (size_t i = 0; i < 6; ++i)
    {
        EXPECT_EQ (processor.semitoneText[i], cases[i].semitones) << i;
        EXPECT_EQ (processor.levelText[i], cases[i].levelText) << i;
        EXPECT_EQ (processor.noteText[i], cases[i].noteText) << i;
    }
}

// A NaN level (a non-finite Amplitude read before the DSP reset it) has no integer: it shows as "-",
// and the next finite level shows as a number again.
TEST_F (DisplayTimer, LevelThatIsNotANumberShowsADash)
{
    processor.level[2] = std::numeric_limits<float>::quiet_NaN();
    waitForTick();
    EXPECT_EQ (processor.levelText[3], "-");

    processor.level[2] = 42.5f;
    waitForTick();
    EXPECT_EQ (processor.levelText[3], "42");
}
} // namespace
