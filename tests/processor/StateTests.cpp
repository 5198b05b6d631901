/*
 * Pins down the byte format in which the processor saves its state and how it reads that format
 * back. A state is a run of records without header or count: the path, a zero byte and a four-byte
 * little-endian float. Some tests save and take the bytes apart with recordsOf; others build
 * blocks with appendRecord, feed them through restore and compare both the control values and the
 * text on standard error. The fixed offsets and the total of 2548 bytes depend on the full set of
 * control paths, so adding or renaming a control changes them.
 */
#include "ProcessorTestSupport.h"

#include <cstring>
#include <limits>

using namespace processor_test;

namespace
{
// Writes one record at the end of the block. The zero byte is written separately because
// path.size() does not count a terminator. The stream trims the block to the bytes written when it
// is destroyed, so the size is exact on return.
void appendRecord (juce::MemoryBlock& block, const std::string& path, float value)
{
    juce::MemoryOutputStream out (block, true);
    out.write (path.data(), path.size());
    out.writeByte (0);
    out.writeFloat (value);
}

struct Record
{
    // Where the path's first byte lies in the block.
    size_t offset;
    std::string path;
    float value;
};

// Splits a block of whole records. The path ends at its zero byte, and the value is copied out
// with memcpy because it may lie at an unaligned address. A record takes path.size() + 5 bytes, so
// the 19 characters of "/Hextune/Bend_Range" put the next record at 24.
std::vector<Record> recordsOf (const juce::MemoryBlock& block)
{
    std::vector<Record> records;
    const auto* bytes = static_cast<const char*> (block.getData());
    size_t at = 0;
    while (at < block.getSize())
    {
        const std::string path (bytes + at);
        float value = 0.0f;
        std::memcpy (&value, bytes + at + path.size() + 1, 4);
        records.push_back ({ at, path, value });
        at += path.size() + 5;
    }
    EXPECT_EQ (at, block.getSize());
    return records;
}

class State : public ::testing::Test
{
protected:
    float cell (const std::string& path) { return processor.stateUI.getParamValue (path); }

    // Reads the bytes and answers what went to standard error meanwhile.
    std::string restore (const juce::MemoryBlock& block)
    {
        ::testing::internal::CaptureStderr();
        processor.setStateInformation (block.getData(), (int) block.getSize());
        return ::testing::internal::GetCapturedStderr();
    }

    // GoogleTest builds a new fixture for each test, so every test starts with a processor at its
    // initial values.
    FaustPlugInAudioProcessor processor;
};

// The layout is two globals, six strings of nine records, then two globals: 2 + 54 + 2 = 58. A
// string takes 408 bytes, so the strings run from 48 to 48 + 6 * 408 = 2496. Paths sort by byte
// value, which puts capitals before small letters: "Pluck_Sensitivity" comes before "amp2_speed".
TEST_F (State, HoldsFiftyEightRecordsInPathOrder)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    ASSERT_EQ (block.getSize(), 2548u);

    const auto records = recordsOf (block);
    ASSERT_EQ (records.size(), 58u);

    const std::vector<std::pair<size_t, std::string>> globals{ { 0, "/Hextune/Bend_Range" },
                                                               { 24, "/Hextune/Brightness" },
                                                               { 2496, "/Hextune/Low_Velocity_Cut" },
                                                               { 2526, "/Hextune/Pressure" } };
    EXPECT_EQ (records[0].offset, globals[0].first);
    EXPECT_EQ (records[0].path, globals[0].second);
    EXPECT_EQ (records[1].offset, globals[1].first);
    EXPECT_EQ (records[1].path, globals[1].second);
    EXPECT_EQ (records[56].offset, globals[2].first);
    EXPECT_EQ (records[56].path, globals[2].second);
    EXPECT_EQ (records[57].offset, globals[3].first);
    EXPECT_EQ (records[57].path, globals[3].second);

    const std::vector<std::pair<size_t, std::string>> perString{
        { 0, "Analysis/Envelope_Sensitivity" },
        { 55, "Analysis/Pluck_Sensitivity" },
        { 107, "Analysis/amp2_speed" },
        { 152, "Analysis/amp3_speed" },
        { 197, "Analysis/amp_smoothing" },
        { 245, "Analysis/coherence" },
        { 289, "Analysis/freq" },
        { 328, "Analysis/freq_smoothing" },
        { 377, "gain" },
    };
    for (int k = 1; k <= 6; ++k)
    {
        for (size_t j = 0; j < perString.size(); ++j)
        {
            // For string 4 and j = 6 this is record 2 + 27 + 6 = 35, at offset 48 + 1224 + 289 =
            // 1561. Only the gain leaf carries the string number.
            const auto& record = records[2 + 9 * (size_t) (k - 1) + j];
            auto leaf = perString[j].second;
            if (leaf == "gain")
                leaf += std::to_string (k);
            EXPECT_EQ (record.offset, 48 + 408 * (size_t) (k - 1) + perString[j].first);
            EXPECT_EQ (record.path, "/Hextune/Inputs/In_" + std::to_string (k) + "/" + leaf);
        }
    }
}

TEST_F (State, FirstRecordsAreBytesOfPathZeroAndLittleEndianFloat)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    const std::string first = "/Hextune/Bend_Range";
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), first.size()), first);
    // The path's closing zero, then 48.0f (0x42400000) with its lowest byte first. The second
    // record below ends likewise in 1.0f (0x3f800000).
    EXPECT_EQ (std::vector<int> (bytes + 19, bytes + 24), (std::vector<int>{ 0x00, 0x00, 0x00, 0x40, 0x42 }));
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes + 24), 19), "/Hextune/Brightness");
    EXPECT_EQ (std::vector<int> (bytes + 43, bytes + 48), (std::vector<int>{ 0x00, 0x00, 0x00, 0x80, 0x3f }));
}

// Saving must not clear the caller's block. The comparison covers the 4 bytes already there and
// the 19 of the first path.
TEST_F (State, AppendsAfterWhatTheBlockHolds)
{
    juce::MemoryBlock block ("head", 4);
    processor.getStateInformation (block);
    ASSERT_EQ (block.getSize(), 4u + 2548u);
    EXPECT_EQ (std::memcmp (block.getData(), "head/Hextune/Bend_Range", 23), 0);
}

TEST_F (State, RoundTripKeepsInfinityAndOutOfRangeValues)
{
    processor.stateUI.setParamValue (analysisPath (4, "freq"), std::numeric_limits<float>::infinity());
    processor.stateUI.setParamValue ("/Hextune/Inputs/In_2/gain2", 20.0f);
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    const auto records = recordsOf (block);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());
    // Two globals, three whole strings of nine records, then the seventh record of string 4.
    const auto& freq = records[2 + 9 * 3 + 6];
    ASSERT_EQ (freq.path, analysisPath (4, "freq"));
    const auto at = freq.offset + freq.path.size() + 1;
    // Infinity is 0x7f800000, stored with its lowest byte first.
    EXPECT_EQ (std::vector<int> (bytes + at, bytes + at + 4), (std::vector<int>{ 0x00, 0x00, 0x80, 0x7f }));

    FaustPlugInAudioProcessor other;
    other.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (other.stateUI.getParamValue (analysisPath (4, "freq")),
               std::numeric_limits<float>::infinity());
    EXPECT_EQ (other.stateUI.getParamValue ("/Hextune/Inputs/In_2/gain2"), 20.0f);
    // The flag is set by reading a state, here on a processor that was given nothing else.
    EXPECT_TRUE (other.stateUI.fRestored);
}

// No data is a valid state: it reports nothing and changes no saved value, yet still counts as a
// restore.
TEST_F (State, EmptyDataOnlyMarksRestored)
{
    juce::MemoryBlock before;
    processor.getStateInformation (before);
    EXPECT_EQ (restore ({}), "");
    EXPECT_TRUE (processor.stateUI.fRestored);

    juce::MemoryBlock after;
    processor.getStateInformation (after);
    EXPECT_EQ (before, after);
}

// A state cut short after `keep` bytes of its last record "/Hextune/Pressure" (17 path bytes, the
// zero byte, 4 value bytes), which follows a complete "/Hextune/Low_Velocity_Cut" record of 42.
struct TruncationCase
{
    const char* name;
    size_t keep;
    float pressure;
    // The exact text expected on standard error, empty if the bytes cause no message.
    const char* error;
};

class Truncation : public State, public ::testing::WithParamInterface<TruncationCase>
{
};

// The first record takes 25 + 1 + 4 = 30 bytes, so 30 + keep cuts inside the second. Pressure
// starts at 0.5 to tell three outcomes apart: 0.5 means left alone, 0 means set without a complete
// value, and 1 means read in full.
TEST_P (Truncation, SetsWhatTheBytesReach)
{
    const auto& c = GetParam();
    juce::MemoryBlock block;
    appendRecord (block, "/Hextune/Low_Velocity_Cut", 42.0f);
    appendRecord (block, "/Hextune/Pressure", 1.0f);
    block.setSize (30 + c.keep);

    processor.stateUI.setParamValue ("/Hextune/Pressure", 0.5f);
    EXPECT_EQ (restore (block), c.error);
    EXPECT_EQ (cell ("/Hextune/Low_Velocity_Cut"), 42.0f);
    EXPECT_EQ (cell ("/Hextune/Pressure"), c.pressure);
}

// A cut path is looked up as it stands, so 9 bytes give the unknown "/Hextune/". Once the whole
// path is there, a missing or partial value counts as 0 and is not padded: the three bytes 00 00
// 80 padded with a zero would give a tiny number other than 0. The names become part of the test
// names and must be unique.
INSTANTIATE_TEST_SUITE_P (
    State, Truncation,
    ::testing::Values (
        TruncationCase{ "NoneOfTheRecord", 0, 0.5f, "" },
        TruncationCase{ "InsideThePath", 9, 0.5f, "ERROR : setParamValue '/Hextune/' not found\n" },
        TruncationCase{ "BeforeTheZeroByte", 17, 0.0f, "" }, TruncationCase{ "BeforeTheValue", 18, 0.0f, "" },
        TruncationCase{ "OneValueByte", 19, 0.0f, "" }, TruncationCase{ "ThreeValueBytes", 21, 0.0f, "" },
        TruncationCase{ "Complete", 22, 1.0f, "" }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Unknown paths are reported in order and do not stop the reading. A bare "Pressure" finds its
// control, the later of two records for one path wins (7, not 5), and the gain of 20 is stored as
// given.
TEST_F (State, ReadsRecordsByPathShortNameOrLabelAndStopsAtAZeroByte)
{
    juce::MemoryBlock block;
    appendRecord (block, "/Hextune/Low_Velocity_Cut", 5.0f);
    appendRecord (block, analysisPath (1, "Amplitude"), 0.5f);
    appendRecord (block, "/Hextune/Not_A_Control", 3.0f);
    appendRecord (block, "Pressure", 0.0f);
    appendRecord (block, "/Hextune/Low_Velocity_Cut", 7.0f);
    appendRecord (block, "/Hextune/Inputs/In_3/gain3", 20.0f);
    // A lone zero byte reads as an empty path, which ends the reading. The Brightness record after
    // it is therefore not applied, and the control keeps its 1.
    block.append ("\0", 1);
    appendRecord (block, "/Hextune/Brightness", 0.0f);

    const auto errors = restore (block);
    EXPECT_EQ (errors, "ERROR : setParamValue '/Hextune/Inputs/In_1/Analysis/Amplitude' not found\n"
                       "ERROR : setParamValue '/Hextune/Not_A_Control' not found\n");
    EXPECT_EQ (cell ("/Hextune/Pressure"), 0.0f);
    EXPECT_EQ (cell ("/Hextune/Low_Velocity_Cut"), 7.0f);
    EXPECT_EQ (cell ("/Hextune/Inputs/In_3/gain3"), 20.0f);
    EXPECT_EQ (cell ("/Hextune/Brightness"), 1.0f);
}

// A state file is outside input: its paths may be any bytes. Lead bytes that promise more
// continuation bytes than the path holds, stray continuation bytes and a lead byte as the very last
// byte of the data must neither read past the record nor disturb the records after it.
TEST_F (State, PathsThatAreNotUtf8AreReportedAndSkipped)
{
    const std::string promisesThree = "/Hextune/Pressure\xf0";
    const std::string strayContinuation = "\x9b\x8d\xc2";
    const std::string invalidBytes = "\xff\xfe/Hextune/Brightness";

    juce::MemoryBlock block;
    appendRecord (block, promisesThree, 0.0f);
    appendRecord (block, "/Hextune/Low_Velocity_Cut", 5.0f);
    appendRecord (block, strayContinuation, 0.0f);
    appendRecord (block, invalidBytes, 0.0f);
    appendRecord (block, "/Hextune/Inputs/In_2/gain2", 3.0f);
    // The data ends in a path of one byte with neither zero byte nor value, and it is still looked
    // up and reported.
    block.append ("\xe2", 1);

    const auto errors = restore (block);
    const auto notFound = [] (const std::string& path)
    { return "ERROR : setParamValue '" + path + "' not found\n"; };
    // The messages must repeat the paths byte for byte, without replacing or dropping the invalid
    // bytes.
    EXPECT_EQ (errors, notFound (promisesThree) + notFound (strayContinuation) + notFound (invalidBytes) +
                           notFound ("\xe2"));
    EXPECT_EQ (cell ("/Hextune/Low_Velocity_Cut"), 5.0f);
    EXPECT_EQ (cell ("/Hextune/Inputs/In_2/gain2"), 3.0f);
    EXPECT_EQ (cell ("/Hextune/Pressure"), 1.0f);
    EXPECT_EQ (cell ("/Hextune/Brightness"), 1.0f);

    // The unchanged size shows that the unknown paths have not been added to the state.
    juce::MemoryBlock written;
    processor.getStateInformation (written);
    EXPECT_EQ (written.getSize(), 2548u);
}
} // namespace
