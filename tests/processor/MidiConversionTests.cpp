/*
 * Checks how the analysis values of each string become MIDI messages, one audio block at a time. A
 * test writes amplitude, frequency, coherence and the two followers into the processor's control
 * map, runs a silent block of 256 samples, and compares the bytes sent or the state kept per
 * string. That state carries over between blocks, so a note takes at least two: an unvoiced one
 * with the followers apart, which arms the string, then a voiced one, which starts the note.
 * Helpers that search float by float supply frequencies on the wanted side of a pitch or wheel
 * limit.
 */
#include "ProcessorTestSupport.h"

#include <cmath>
#include <functional>
#include <limits>

using namespace processor_test;

namespace
{
// The analysis values of one string in one block.
struct Analysis
{
    // The level is 127 x amplitude / Envelope_Sensitivity, capped at 127: an amplitude of 0.047 at
    // a sensitivity of 0.1 gives 59.69.
    float amplitude = 0.0f;
    // Infinity lies outside the frequency window of all six strings, so a default Analysis cannot
    // start a note.
    float freq = std::numeric_limits<float>::infinity();
    // Below 0.78 a block is unvoiced and above 0.98 it is voiced. A value between the two sends
    // nothing, not even a note-off for a sounding note.
    float coherence = 0.0f;
    // The followers are amp2 and amp3. In an unvoiced block, a difference of more than 0.0001 in
    // either direction arms the string.
    float amp2 = 0.0f;
    float amp3 = 0.0f;
};

// Attack: not yet voiced, the two followers apart.
constexpr Analysis attack{ 0.01f, std::numeric_limits<float>::infinity(), 0.0f, 0.02f, 0.01f };

// 128/127 as sensitivity makes the level exactly 128 x Amplitude for amplitudes on a 1/128 grid.
constexpr float gridSensitivity = 0.9921875f;
// The sensitivity above is 127/128, so 127 x amplitude / sensitivity becomes 128 x amplitude and
// this division undoes it without rounding: level 64 needs an amplitude of 0.5. Tests can
// therefore compare levels for exact equality.
constexpr float amplitudeForLevel (float level)
{
    return level / 128.0f;
}

// The float pitch of a frequency, as the conversion computes it.
float pitchOf (float freq)
{
    // 440 Hz gives 69 and each octave counts 12, so 110 Hz gives 45. The sum stays in float,
    // because the searches below look for the very float at which a result flips.
    return 12.0f * std::log2 (freq / 440.0f) + 69.0f;
}

// Inverse of pitchOf, worked in double and rounded to float only at the end. The way back through
// pitchOf can miss the pitch slightly, so tests that need one exact side of a limit search with
// freqWithPitch or freqForBend instead.
float freqOfPitch (double pitch)
{
    return (float) (440.0 * std::pow (2.0, (pitch - 69.0) / 12.0));
}

// The lowest float frequency whose pitch reaches `pitch`.
float freqWithPitch (float pitch)
{
    // Starting a ten-thousandth of a semitone low keeps the first guess below the target despite
    // rounding. A start at the pitch itself might already lie above it, and the result would then
    // not be the lowest such frequency.
    auto freq = freqOfPitch (pitch - 0.0001);
    // The steps head for 2000 Hz and stop there, so a pitch above that frequency would keep this
    // loop running for ever.
    while (pitchOf (freq) < pitch)
        freq = std::nextafter (freq, 2000.0f);
    return freq;
}

// Googletest builds a new fixture for each test, so armed, note, level and wheel state start
// afresh. The processor's arrays are indexed by string number minus one: string 5 is armed[4].
class MidiConversion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        preparePlayer (processor, 8, 2, 48000.0, 256);
        // The wrapper goes in after preparePlayer, around a DSP that is already prepared. The
        // release() gives up the old pointer first; otherwise the assignment would delete the DSP
        // that the wrapper has just been given.
        processor.dsp = std::make_unique<ScriptedAnalysis> (processor.dsp.release());
        for (int string = 1; string <= 6; ++string)
            set (string, {});
    }

    // Only writes the cells; nothing is converted until a block runs. That lets a test give
    // several strings new values for the same block.
    void set (int string, const Analysis& a)
    {
        auto& map = processor.controlMap;
        map.setParamValue (analysisPath (string, "Amplitude"), a.amplitude);
        map.setParamValue (analysisPath (string, "freq"), a.freq);
        map.setParamValue (analysisPath (string, "coherence"), a.coherence);
        map.setParamValue (analysisPath (string, "amp2"), a.amp2);
        map.setParamValue (analysisPath (string, "amp3"), a.amp3);
    }

    void setControl (const std::string& path, float value)
    {
        processor.controlMap.setParamValue (path, value);
    }

    // Changes one string and leaves the values of the other five alone, so those stay unvoiced
    // unless a test has set them.
    std::vector<Bytes> block (int string, const Analysis& a)
    {
        set (string, a);
        return block();
    }

    std::vector<Bytes> block() { return messagesOf (processSilence (processor, 256)); }

    FaustPlugInAudioProcessor processor;
};

TEST_F (MidiConversion, WorkedPluckOnString5)
{
    // At 0.1 the level is 1270 x Amplitude, which puts the voiced blocks below at 59.69 and 38.1.
    setControl (analysisPath (5, "Envelope_Sensitivity"), 0.1f);

    // Silent: followers equal, nothing sent, not armed.
    EXPECT_TRUE (block (5, { 0.0f, std::numeric_limits<float>::infinity(), 0.0f, 0.0f, 0.0f }).empty());
    EXPECT_FALSE (processor.armed[4]);

    // Coherence 0.3 is unvoiced and the followers are 0.02 apart, which arms the string without
    // sending anything.
    EXPECT_TRUE (block (5, { 0.02f, 110.0f, 0.3f, 0.03f, 0.01f }).empty());
    EXPECT_TRUE (processor.armed[4]);

    // Coherence 0.9 lies between the two bounds, so even an armed string with a steady pitch
    // starts no note yet.
    EXPECT_TRUE (block (5, { 0.04f, 110.1f, 0.9f, 0.04f, 0.02f }).empty());

    // Level 59.69 is rounded for the velocity (0x3c = 60) but truncated for volume, pressure and
    // controller 74 (0x3b = 59). The low nibble of the status byte is 7 minus the string number,
    // here 2.
    const std::vector<Bytes> onset{
        { 0x92, 0x2d, 0x3c }, { 0xb2, 0x07, 0x3b }, { 0xd2, 0x3b }, { 0xb2, 0x4a, 0x3b }
    };
    EXPECT_EQ (block (5, { 0.047f, 110.2f, 0.99f, 0.05f, 0.03f }), onset);
    EXPECT_EQ (processor.currentNote[4].load(), 45);
    // 110.2 Hz is about 3.14 cents above note 45, and 8192 + 3.14 x 81.92 / 48 = 8197.4 is cut to
    // 8197. The value is stored although 5 steps from the centre are too few to send a wheel
    // message.
    EXPECT_EQ (processor.bend[4], 8197);
    EXPECT_NEAR (processor.level[4].load(), 59.69f, 0.01f);

    // The level drops to 38.1, more than 2 from the last one sent, so all three level messages go
    // out with 38 = 0x26. The wheel follows them: 113 Hz is 46.6 cents up, which gives 8271, sent
    // as its low seven bits 0x4f and then 0x40.
    const std::vector<Bytes> later{
        { 0xb2, 0x07, 0x26 }, { 0xd2, 0x26 }, { 0xb2, 0x4a, 0x26 }, { 0xe2, 0x4f, 0x40 }
    };
    EXPECT_EQ (block (5, { 0.03f, 113.0f, 0.99f, 0.04f, 0.03f }), later);
    EXPECT_EQ (processor.bend[4], 8271);

    // The note ends with a note-on of velocity 0. The followers still differ by 0.01, so this same
    // block also arms the string for the next note.
    const std::vector<Bytes> release{ { 0x92, 0x2d, 0x00 } };
    EXPECT_EQ (block (5, { 0.02f, 113.0f, 0.5f, 0.03f, 0.02f }), release);
    EXPECT_TRUE (processor.released[4]);
    EXPECT_TRUE (processor.armed[4]);

    // Released and armed: a further unvoiced block sends nothing.
    EXPECT_TRUE (block (5, { 0.01f, 113.0f, 0.5f, 0.02f, 0.02f }).empty());
}

// One boundary per case: blocks run in order on one string; the last block's messages are checked.
struct BoundaryCase
{
    const char* name;
    int string;
    // Takes the base fixture because Boundaries is declared later and itself needs this struct.
    // The table casts the reference down to Boundaries, so these functions must be called with a
    // Boundaries object only. An empty function is skipped.
    std::function<void (MidiConversion&)> setUp;
    std::vector<Analysis> blocks;
    // An empty list is a real expectation: the last block must send nothing at all.
    std::vector<Bytes> expected;
};

// The fixture's set-up helpers are protected; the table reaches them through this.
class Boundaries : public MidiConversion, public ::testing::WithParamInterface<BoundaryCase>
{
public:
    void control (const std::string& path, float value) { setControl (path, value); }
};

const float e2 = freqOfPitch (40.0); // 82.41 Hz, note 40, a hair off the note's centre

std::vector<BoundaryCase> boundaryCases()
{
    const auto grid = [] (int string)
    {
        return [string] (MidiConversion& t) {
            static_cast<Boundaries&> (t).control (analysisPath (string, "Envelope_Sensitivity"),
                                                  gridSensitivity);
        };
    };
    // The followers stay 0.1 apart, so a block made here with a low coherence ends the note and
    // arms the string again at once.
    const auto level = [] (float l, float freq, float coherence = 0.99f) {
        return Analysis{ amplitudeForLevel (l), freq, coherence, 0.3f, 0.2f };
    };
    const float a3 = freqOfPitch (57.0); // 220 Hz
    const auto infinity = std::numeric_limits<float>::infinity();
    // The float 0.0001 lies just below a ten-thousandth; the next float lies above it.
    const auto justOverArming = std::nextafter (0.0001f, 1.0f);
    // Any level starts a note, and at level 3 the wheel's band (150) covers a whole note's deviation.
    const auto quiet = [] (MidiConversion& t)
    {
        // A note starts with its pitch between 0.25 below and 0.75 above it, so the wheel is at
        // most 0.75 x 8192 / 48 = 128 steps off centre at an onset, inside the band of 150.
        static_cast<Boundaries&> (t).control (analysisPath (6, "Envelope_Sensitivity"), gridSensitivity);
        static_cast<Boundaries&> (t).control ("/Hextune/Low_Velocity_Cut", 0.0f);
    };

    // The coherence cases use the floats next to each bound: 0.78f is stored as about 0.77999997,
    // just under 0.78, while 0.98000002f is the first float above 0.98. The level cases move by
    // 1/128 = 0.0078125, which stays exact, so 61.9921875 is just over 2 away from 64 while 66 is
    // exactly 2 away.
    return {
        { "CoherenceJustBelowLowerBoundIsUnvoiced",
          6,
          grid (6),
          { attack, level (64.0f, e2), level (64.0f, e2, 0.78f) },
          { { 0x91, 40, 0 } } },
        { "CoherenceJustAboveLowerBoundChangesNothing",
          6,
          grid (6),
          { attack, level (64.0f, e2), level (30.0f, e2, std::nextafter (0.78f, 1.0f)) },
          {} },
        { "CoherenceJustBelowUpperBoundChangesNothing",
          6,
          grid (6),
          { attack, level (64.0f, e2), level (30.0f, e2, std::nextafter (0.98f, 0.0f)) },
          {} },
        { "CoherenceJustAboveUpperBoundIsVoiced",
          6,
          grid (6),
          { attack, level (64.0f, e2, 0.98000002f) },
          { { 0x91, 40, 64 }, { 0xb1, 7, 64 }, { 0xd1, 64 }, { 0xb1, 74, 64 } } },
        { "FreqOnLowerWindowBoundIsOutside", 6, quiet, { attack, level (3.0f, 59.0f) }, {} },
        { "FreqOnUpperWindowBoundIsOutside", 6, quiet, { attack, level (3.0f, 300.0f) }, {} },
        { "FreqJustAboveLowerWindowBoundStartsNote",
          6,
          quiet,
          { attack, level (3.0f, std::nextafter (59.0f, 100.0f)) },
          { { 0x91, 34, 3 }, { 0xb1, 7, 3 }, { 0xd1, 3 }, { 0xb1, 74, 3 } } },
        { "FreqJustBelowUpperWindowBoundStartsNote",
          6,
          quiet,
          { attack, level (3.0f, std::nextafter (300.0f, 0.0f)) },
          { { 0x91, 62, 3 }, { 0xb1, 7, 3 }, { 0xd1, 3 }, { 0xb1, 74, 3 } } },
        { "LevelEqualToLowVelocityCutStartsNothing",
          6,
          [] (MidiConversion& t)
          {
              static_cast<Boundaries&> (t).control (analysisPath (6, "Envelope_Sensitivity"),
                                                    gridSensitivity);
              // The level has to exceed the cut: 10 against 10 starts nothing, while one grid step
              // more, 10.0078125 in the next case, starts a note of velocity 10.
              static_cast<Boundaries&> (t).control ("/Hextune/Low_Velocity_Cut", 10.0f);
          },
          { attack, level (10.0f, e2) },
          {} },
        { "LevelJustAboveLowVelocityCutStartsNote",
          6,
          grid (6),
          { attack, level (10.0078125f, e2) },
          { { 0x91, 40, 10 }, { 0xb1, 7, 10 }, { 0xd1, 10 }, { 0xb1, 74, 10 } } },
        { "LevelMovedByExactlyTwoSendsNoLevel",
          6,
          grid (6),
          { attack, level (64.0f, e2), level (66.0f, e2) },
          {} },
        { "LevelMovedByMoreThanTwoSendsLevel",
          6,
          grid (6),
          { attack, level (64.0f, e2), level (61.9921875f, e2) },
          { { 0xb1, 7, 61 }, { 0xd1, 61 }, { 0xb1, 74, 61 } } },
        { "LevelHalfwayRoundsVelocityAndTruncatesVolume",
          4,
          grid (4),
          { attack, level (63.5f, a3) },
          { { 0x93, 57, 64 }, { 0xb3, 7, 63 }, { 0xd3, 63 }, { 0xb3, 74, 63 } } },
        { "PressureNotExactlyOneSendsNoPressure",
          4,
          [] (MidiConversion& t)
          {
              static_cast<Boundaries&> (t).control (analysisPath (4, "Envelope_Sensitivity"),
                                                    gridSensitivity);
              // A value of 0.3 counts as off: the pressure message 0xd3 is missing while volume
              // and controller 74 still go out.
              static_cast<Boundaries&> (t).control ("/Hextune/Pressure", 0.3f);
          },
          { attack, level (64.0f, a3) },
          { { 0x93, 57, 64 }, { 0xb3, 7, 64 }, { 0xb3, 74, 64 } } },
        { "BrightnessOffSendsNoBrightness",
          4,
          [] (MidiConversion& t)
          {
              static_cast<Boundaries&> (t).control (analysisPath (4, "Envelope_Sensitivity"),
                                                    gridSensitivity);
              // Only controller 74 drops out. Volume and pressure carry the same level but do not
              // depend on this control.
              static_cast<Boundaries&> (t).control ("/Hextune/Brightness", 0.0f);
          },
          { attack, level (64.0f, a3) },
          { { 0x93, 57, 64 }, { 0xb3, 7, 64 }, { 0xd3, 64 } } },
        { "BrightnessNotExactlyOneSendsNoBrightness",
          4,
          [] (MidiConversion& t)
          {
              static_cast<Boundaries&> (t).control (analysisPath (4, "Envelope_Sensitivity"),
                                                    gridSensitivity);
              // A test for nonzero would let 0.3 through; the expected messages are the same as
              // with the control at 0.
              static_cast<Boundaries&> (t).control ("/Hextune/Brightness", 0.3f);
          },
          { attack, level (64.0f, a3) },
          { { 0x93, 57, 64 }, { 0xb3, 7, 64 }, { 0xd3, 64 } } },
        { "LevelCappedAt127",
          4,
          [] (MidiConversion& t)
          { static_cast<Boundaries&> (t).control (analysisPath (4, "Envelope_Sensitivity"), 0.05f); },
          { attack, { 0.1f, a3, 0.99f, 0.3f, 0.2f } },
          { { 0x93, 57, 127 }, { 0xb3, 7, 127 }, { 0xd3, 127 }, { 0xb3, 74, 127 } } },
        { "ZeroSensitivityGivesFullLevel",
          4,
          [] (MidiConversion& t)
          { static_cast<Boundaries&> (t).control (analysisPath (4, "Envelope_Sensitivity"), 0.0f); },
          { attack, { 0.001f, a3, 0.99f, 0.3f, 0.2f } },
          { { 0x93, 57, 127 }, { 0xb3, 7, 127 }, { 0xd3, 127 }, { 0xb3, 74, 127 } } },
        { "UnvoicedWithoutNoteSendsNoNoteOff", 6, grid (6), { attack, attack }, {} },
        // Arming looks at the followers alone: a silent string (level 0) arms too.
        { "FollowersJustOverATenThousandthApartArm",
          6,
          grid (6),
          { { 0.0f, infinity, 0.0f, justOverArming, 0.0f }, level (64.0f, e2) },
          { { 0x91, 40, 64 }, { 0xb1, 7, 64 }, { 0xd1, 64 }, { 0xb1, 74, 64 } } },
        { "FallingFollowersJustOverATenThousandthApartArm",
          6,
          grid (6),
          { { 0.0f, infinity, 0.0f, 0.0f, justOverArming }, level (64.0f, e2) },
          { { 0x91, 40, 64 }, { 0xb1, 7, 64 }, { 0xd1, 64 }, { 0xb1, 74, 64 } } },
        { "FollowersATenThousandthApartDoNotArm",
          6,
          grid (6),
          { { 0.0f, infinity, 0.0f, 0.0001f, 0.0f }, level (64.0f, e2) },
          {} },
        { "SecondNoteWithinTwoOfLastLevelSendsNoVolume",
          6,
          grid (6),
          { attack, level (64.0f, e2), level (64.0f, e2, 0.5f), level (65.0f, e2) },
          { { 0x91, 40, 65 } } },
    };
}

TEST_P (Boundaries, LastBlockSends)
{
    const auto& c = GetParam();
    if (c.setUp)
        c.setUp (*this);

    // Overwritten by each block, so the messages of earlier blocks go unchecked; those blocks only
    // bring the string into the state the case needs.
    std::vector<Bytes> last;
    for (const auto& analysis : c.blocks)
        last = block (c.string, analysis);

    EXPECT_EQ (last, c.expected);
}

INSTANTIATE_TEST_SUITE_P (MidiConversion, Boundaries, ::testing::ValuesIn (boundaryCases()),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// Each string's window, bounds exclusive, and the notes its bounds start.
struct WindowCase
{
    int string;
    float low;
    float high;
    // Follows from the rule that a note begins a quarter below its pitch: 109 Hz is pitch 44.84,
    // past 44.75, so string 4 starts at 45 and not at 44.
    int lowestNote;
    int highestNote;

    // Googletest finds this function through the argument's type and prints the string number in
    // its output instead of the raw bytes of the struct.
    friend void PrintTo (const WindowCase& c, std::ostream* os) { *os << "string " << c.string; }
};

class FrequencyWindow : public MidiConversion, public ::testing::WithParamInterface<WindowCase>
{
};

TEST_P (FrequencyWindow, CountsOnlyStrictlyInside)
{
    const auto& w = GetParam();
    setControl (analysisPath (w.string, "Envelope_Sensitivity"), gridSensitivity);
    setControl ("/Hextune/Low_Velocity_Cut", 0.0f);
    // Strings 6 to 1 send with status 0x91 to 0x96. The velocity 3 is the level that play uses, so
    // the two must change together.
    const auto noteOn = [&w] (int note) { return Bytes{ 0x90 + 7 - w.string, note, 3 }; };

    // Each try ends the last note and arms again, then plays one voiced block at `freq`.
    const auto play = [this, &w] (float freq)
    {
        block (w.string, attack);
        return block (w.string, { amplitudeForLevel (3.0f), freq, 0.99f, 0.3f, 0.2f });
    };

    EXPECT_TRUE (play (w.low).empty());
    const auto aboveLow = play (std::nextafter (w.low, w.high));
    // Must be an ASSERT, since front() on an empty vector is undefined. Only the first message is
    // compared, because the level messages are left out when the level has not moved since the
    // last note.
    ASSERT_FALSE (aboveLow.empty());
    EXPECT_EQ (aboveLow.front(), noteOn (w.lowestNote));

    EXPECT_TRUE (play (w.high).empty());
    const auto belowHigh = play (std::nextafter (w.high, w.low));
    ASSERT_FALSE (belowHigh.empty());
    EXPECT_EQ (belowHigh.front(), noteOn (w.highestNote));
}

INSTANTIATE_TEST_SUITE_P (
    MidiConversion, FrequencyWindow,
    ::testing::Values (WindowCase{ 6, 59.0f, 300.0f, 34, 62 }, WindowCase{ 5, 81.0f, 400.0f, 39, 67 },
                       WindowCase{ 4, 109.0f, 525.0f, 45, 72 }, WindowCase{ 3, 145.0f, 700.0f, 50, 77 },
                       WindowCase{ 2, 194.0f, 885.0f, 55, 81 }, WindowCase{ 1, 245.0f, 1200.0f, 59, 86 }),
    [] (const auto& testInfo) { return "String" + std::to_string (testInfo.param.string); });

// The wheel sent after a note-on at its centre when the pitch moves to give `bendAfter`.
struct DeadBandCase
{
    float level;
    // The absolute 14-bit wheel value, with 8192 as the centre, not an offset from it.
    int bendAfter;
    bool wheelSent;
};

class DeadBand : public MidiConversion, public ::testing::WithParamInterface<DeadBandCase>
{
};

// The float frequency of string 6's note 40 whose wheel value is exactly `target`.
float freqForBend (int target)
{
    // Converting the pitch there and back may give 8191 instead of 8192, so even the centre has to
    // be searched for.
    auto freq = freqOfPitch (40.0);
    // A semitone is 8192 / 48, about 170.7 steps, and the fraction is cut off. The mix of float
    // and double matters: other rounding could put a frequency one step to the wrong side of a
    // band.
    const auto wheel = [] (float f)
    { return (int) ((81.92 / 48) * (double) ((pitchOf (f) - 40.0f) * 100.0f) + 8192.0); };
    // One direction is enough because the wheel value rises with the frequency. Neighbouring
    // floats here change it by far less than one step, so the search cannot jump over the target.
    const auto step = target > wheel (freq) ? 1000.0f : 0.0f;
    while (wheel (freq) != target)
        freq = std::nextafter (freq, step);
    return freq;
}

TEST_P (DeadBand, WheelOnlyBeyondTheBand)
{
    const auto& c = GetParam();
    setControl (analysisPath (6, "Envelope_Sensitivity"), gridSensitivity);
    setControl ("/Hextune/Low_Velocity_Cut", 0.0f);

    // With the onset exactly on the centre, the distance from 8192 to bendAfter is the whole
    // movement that the band is compared with.
    const Analysis centre{ amplitudeForLevel (c.level), freqForBend (8192), 0.99f, 0.3f, 0.2f };
    block (6, attack);
    const auto onset = block (6, centre);
    ASSERT_FALSE (onset.empty());
    EXPECT_EQ (onset.front(), (Bytes{ 0x91, 40, juce::roundToInt (c.level) }));

    // Only the frequency changes, so no level message can appear beside the wheel in the list
    // compared below.
    auto moved = centre;
    moved.freq = freqForBend (c.bendAfter);
    const auto messages = block (6, moved);
    // The low seven bits go first: 8192 - 151 = 8041 is sent as 0x69, 0x3e.
    const Bytes wheel{ 0xe1, c.bendAfter & 0x7f, (c.bendAfter >> 7) & 0x7f };
    EXPECT_EQ (messages, c.wheelSent ? std::vector<Bytes>{ wheel } : std::vector<Bytes>{});
}

// The band narrows as the level rises: 150 at level 3, 70 at 10, 20 at 40 and 10 just above 40.
// Moving by exactly the band sends nothing; one step more sends the wheel. A move of 150 steps is
// 0.88 semitones, yet no new note starts, because a sounding note is kept until its release.
INSTANTIATE_TEST_SUITE_P (
    MidiConversion, DeadBand,
    ::testing::Values (DeadBandCase{ 3.0f, 8192 + 150, false }, DeadBandCase{ 3.0f, 8192 - 151, true },
                       DeadBandCase{ 3.0078125f, 8192 + 71, true }, DeadBandCase{ 10.0f, 8192 + 70, false },
                       DeadBandCase{ 10.0f, 8192 + 71, true }, DeadBandCase{ 40.0f, 8192 + 20, false },
                       DeadBandCase{ 40.0f, 8192 - 21, true }, DeadBandCase{ 40.0078125f, 8192 + 11, true },
                       DeadBandCase{ 64.0f, 8192 + 10, false }));

// The second note on string 6 starts at `secondBend`; its wheel is judged against the wheel last sent
// for the first note (8292), not against the centre.
struct CarryOverCase
{
    const char* name;
    int secondBend;
    std::vector<Bytes> secondOnset;

    friend void PrintTo (const CarryOverCase& c, std::ostream* os) { *os << c.name; }
};

class WheelCarryOver : public MidiConversion, public ::testing::WithParamInterface<CarryOverCase>
{
};

TEST_P (WheelCarryOver, SecondNoteComparesWithTheFirstNotesLastWheel)
{
    const auto& c = GetParam();
    setControl (analysisPath (6, "Envelope_Sensitivity"), gridSensitivity);
    // 8292 is 100 steps or 0.59 semitones above the centre, short of the 0.75 where note 41 would
    // begin, so both onsets are note 40.
    const auto voicedAt = [] (int wheel) {
        return Analysis{ amplitudeForLevel (64.0f), freqForBend (wheel), 0.99f, 0.3f, 0.2f };
    };

    block (6, attack);
    const auto first = block (6, voicedAt (8292));
    ASSERT_FALSE (first.empty());
    // The wheel comes last, after the note-on and the level messages. At level 64 the band is 10,
    // which 100 steps clearly exceed.
    EXPECT_EQ (first.back(), (Bytes{ 0xe1, 8292 & 0x7f, 8292 >> 7 }));
    // Coherence 0.5 with the followers still apart ends the first note and arms the string for the
    // second in a single block.
    EXPECT_EQ (block (6, { amplitudeForLevel (64.0f), freqForBend (8292), 0.5f, 0.3f, 0.2f }),
               (std::vector<Bytes>{ { 0x91, 40, 0 } }));

    EXPECT_EQ (block (6, voicedAt (c.secondBend)), c.secondOnset);
}

// Neither second onset repeats the level messages, as level 64 has already been sent. The centre
// has to go out because the receiver's wheel still stands at 8292, 100 steps away.
INSTANTIATE_TEST_SUITE_P (
    MidiConversion, WheelCarryOver,
    ::testing::Values (CarryOverCase{ "SameWheelAsFirstNoteSendsNone", 8292, { { 0x91, 40, 64 } } },
                       CarryOverCase{ "CentreAfterABentNoteIsSent",
                                      8192,
                                      { { 0x91, 40, 64 }, { 0xe1, 8192 & 0x7f, 8192 >> 7 } } }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// A coherence that is not a number is neither voiced nor unvoiced: from any state, the block changes
// nothing but the level, and sends nothing.
struct NanCoherenceCase
{
    const char* state;
    // The blocks that lead to the state. "Idle" gets a voiced block without an attack before it,
    // which starts no note because the string is not armed.
    std::vector<Analysis> before;

    friend void PrintTo (const NanCoherenceCase& c, std::ostream* os) { *os << c.state; }
};

class NanCoherence : public MidiConversion, public ::testing::WithParamInterface<NanCoherenceCase>
{
};

// Copies e2 during start-up. Such constants are initialised in the order they stand in the file,
// so this one must stay below e2.
const Analysis voicedE2{ amplitudeForLevel (64.0f), e2, 0.99f, 0.3f, 0.2f };

TEST_P (NanCoherence, ChangesOnlyTheLevel)
{
    setControl (analysisPath (6, "Envelope_Sensitivity"), gridSensitivity);
    for (const auto& a : GetParam().before)
        block (6, a);

    const auto armed = processor.armed[5];
    const auto released = processor.released[5];
    const auto note = processor.currentNote[5].load();
    const auto deviation = processor.deviation[5].load();
    const auto bend = processor.bend[5];

    // Quieter, another pitch in the window, the followers apart: each would act if the block counted.
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so the coherence is neither below 0.78 nor above 0.98. Read
    // as voiced, the drop from 64 to 30 would send a level in the sounding state; read as
    // unvoiced, the block would end that note.
    EXPECT_TRUE (block (6, { amplitudeForLevel (30.0f), freqOfPitch (41.5), nan, 0.3f, 0.2f }).empty());
    EXPECT_EQ (processor.armed[5], armed);
    EXPECT_EQ (processor.released[5], released);
    EXPECT_EQ (processor.currentNote[5].load(), note);
    EXPECT_EQ (processor.deviation[5].load(), deviation);
    EXPECT_EQ (processor.bend[5], bend);
    // The level is stored whatever the coherence; 30 / 128 is on the grid, so the equality is
    // exact.
    EXPECT_EQ (processor.level[5].load(), 30.0f);
}

INSTANTIATE_TEST_SUITE_P (MidiConversion, NanCoherence,
                          ::testing::Values (NanCoherenceCase{ "Idle", { voicedE2 } },
                                             NanCoherenceCase{ "Armed", { attack } },
                                             NanCoherenceCase{ "Sounding", { attack, voicedE2 } }),
                          [] (const auto& testInfo) { return std::string (testInfo.param.state); });

// The DSP publishes Amplitude before it resets a non-finite state: a NaN level is not the silent
// string of a zero sensitivity. No level message goes out, and the wheel keeps the loud band (10).
TEST_F (MidiConversion, NanAmplitudeSendsNoLevelAndKeepsTheNarrowBand)
{
    setControl (analysisPath (6, "Envelope_Sensitivity"), gridSensitivity);
    block (6, attack);
    ASSERT_FALSE (block (6, { amplitudeForLevel (64.0f), freqForBend (8192), 0.99f, 0.3f, 0.2f }).empty());

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    // Eleven steps pass only the band of 10. If NaN were treated as a quiet level, the band would
    // be 150 and no wheel would be sent.
    EXPECT_EQ (block (6, { nan, freqForBend (8192 + 11), 0.99f, 0.3f, 0.2f }),
               (std::vector<Bytes>{ { 0xe1, (8192 + 11) & 0x7f, (8192 + 11) >> 7 } }));
    EXPECT_TRUE (std::isnan (processor.level[5].load()));

    // While armed, a NaN level starts no note, even with no cut at all.
    setControl ("/Hextune/Low_Velocity_Cut", 0.0f);
    // Ends the sounding note and arms the string, so that the level alone can hold back the next
    // note.
    block (6, attack);
    EXPECT_TRUE (block (6, { nan, freqForBend (8192), 0.99f, 0.3f, 0.2f }).empty());
    EXPECT_TRUE (processor.released[5]);
}

// A voiced block that starts no note still measures the deviation from the note last started (0
// before the first), which the display shows.
struct NoNoteOnCase
{
    const char* state;
    std::vector<Analysis> before;
    float level;
    // The note from which the deviation is measured. With 0 the deviation is the whole pitch,
    // 41.3.
    int noteBefore;

    friend void PrintTo (const NoNoteOnCase& c, std::ostream* os) { *os << c.state; }
};

class VoicedWithoutNoteOn : public MidiConversion, public ::testing::WithParamInterface<NoNoteOnCase>
{
};

TEST_P (VoicedWithoutNoteOn, StillMeasuresTheDeviation)
{
    const auto& c = GetParam();
    setControl (analysisPath (6, "Envelope_Sensitivity"), gridSensitivity);
    // The cut stops only the armed case, whose level is exactly 10. The two idle cases play at 64,
    // well above it, and start nothing because the string is not armed.
    setControl ("/Hextune/Low_Velocity_Cut", 10.0f);
    for (const auto& a : c.before)
        block (6, a);

    EXPECT_TRUE (block (6, { amplitudeForLevel (c.level), freqOfPitch (41.3), 0.99f, 0.3f, 0.2f }).empty());
    EXPECT_EQ (processor.currentNote[5].load(), c.noteBefore);
    // The deviation is not limited to one note's range: after note 40 it is 1.3.
    EXPECT_NEAR (processor.deviation[5].load(), 41.3f - (float) c.noteBefore, 1.0e-4f);
}

INSTANTIATE_TEST_SUITE_P (
    MidiConversion, VoicedWithoutNoteOn,
    ::testing::Values (NoNoteOnCase{ "Idle", {}, 64.0f, 0 },
                       NoNoteOnCase{ "ArmedUnderLowVelocityCut", { attack }, 10.0f, 0 },
                       // The release block's followers agree: the string does not arm again.
                       NoNoteOnCase{
                           "IdleAfterANote",
                           { attack, voicedE2, { amplitudeForLevel (64.0f), e2, 0.5f, 0.2f, 0.2f } },
                           64.0f,
                           40 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.state); });

// The note is the whole part of the pitch plus 0.25: 45.74 gives note 45 with 0.74 left over, and
// 45.75 gives note 46 with -0.25.
TEST_F (MidiConversion, NoteBoundaryIsAQuarterBelowTheNote)
{
    setControl (analysisPath (5, "Envelope_Sensitivity"), gridSensitivity);

    block (5, attack);
    block (5, { amplitudeForLevel (64.0f), freqWithPitch (45.74f), 0.99f, 0.3f, 0.2f });
    EXPECT_EQ (processor.currentNote[4].load(), 45);
    EXPECT_NEAR (processor.deviation[4].load(), 0.74f, 1.0e-5f);

    // Releases note 45 and arms again. Without this block the new pitch would only bend the
    // sounding note, and no second note-on would come.
    block (5, { 0.1f, 110.0f, 0.5f, 0.3f, 0.2f });
    const auto onset = block (5, { amplitudeForLevel (64.0f), freqWithPitch (45.75f), 0.99f, 0.3f, 0.2f });
    ASSERT_FALSE (onset.empty());
    EXPECT_EQ (onset.front(), (Bytes{ 0x92, 46, 64 }));
    EXPECT_FLOAT_EQ (processor.deviation[4].load(), -0.25f);
}

TEST_F (MidiConversion, BendRangeControlDoesNotScaleTheWheel)
{
    // If this range scaled the wheel, one semitone would give 8192 + 8192 / 12, cut to 8874,
    // instead of the 8362 expected below.
    setControl ("/Hextune/Bend_Range", 12.0f);
    setControl (analysisPath (6, "Envelope_Sensitivity"), gridSensitivity);

    block (6, attack);
    block (6, { amplitudeForLevel (64.0f), freqOfPitch (40.0), 0.99f, 0.3f, 0.2f });
    const auto messages = block (6, { amplitudeForLevel (64.0f), freqOfPitch (41.0), 0.99f, 0.3f, 0.2f });

    // 8362 = 8192 + 8192 / 48 for one semitone.
    EXPECT_EQ (messages, (std::vector<Bytes>{ { 0xe1, 8362 & 0x7f, 8362 >> 7 } }));
    EXPECT_EQ (processor.bendRange, 48);
}

TEST_F (MidiConversion, String6GoesBeforeString1InOneBlock)
{
    setControl (analysisPath (6, "Envelope_Sensitivity"), gridSensitivity);
    setControl (analysisPath (1, "Envelope_Sensitivity"), gridSensitivity);
    // String 1 is written first here and below, so the order of the messages cannot come from the
    // order of these writes.
    set (1, attack);
    set (6, attack);
    // One shared block arms both strings, so both notes start in the next one.
    block();

    set (1, { amplitudeForLevel (50.0f), freqOfPitch (64.0), 0.99f, 0.3f, 0.2f });
    set (6, { amplitudeForLevel (64.0f), freqOfPitch (40.0), 0.99f, 0.3f, 0.2f });
    const std::vector<Bytes> expected{ { 0x91, 40, 64 }, { 0xb1, 7, 64 }, { 0xd1, 64 }, { 0xb1, 74, 64 },
                                       { 0x96, 64, 50 }, { 0xb6, 7, 50 }, { 0xd6, 50 }, { 0xb6, 74, 50 } };
    EXPECT_EQ (block(), expected);
}

TEST_F (MidiConversion, MessagesFollowEventsAlreadyInTheBuffer)
{
    setControl (analysisPath (6, "Envelope_Sensitivity"), gridSensitivity);
    set (6, attack);
    block();
    set (6, { amplitudeForLevel (64.0f), freqOfPitch (40.0), 0.99f, 0.3f, 0.2f });

    // Calls processBlock directly, because block() has no way to pass in events that are already
    // waiting.
    juce::AudioBuffer<float> audio (8, 256);
    audio.clear();
    juce::MidiBuffer midi;
    // The converted messages are placed at sample 0. They come after this event, which is already
    // there, and before the note-on at sample 17.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 99), 0);
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 17);
    processor.processBlock (audio, midi);

    std::vector<Bytes> all;
    for (const auto metadata : midi)
        all.emplace_back (metadata.data, metadata.data + metadata.numBytes);
    const std::vector<Bytes> expected{ { 0xb0, 1, 99 }, { 0x91, 40, 64 }, { 0xb1, 7, 64 },
                                       { 0xd1, 64 },    { 0xb1, 74, 64 }, { 0x90, 60, 100 } };
    EXPECT_EQ (all, expected);
    // There is no port on these machines: everything still reaches the buffer.
    EXPECT_EQ (processor.midiOutput, nullptr);
}

TEST_F (MidiConversion, ZeroSensitivityOverSilenceIsLevelZero)
{
    // Dividing silence by a zero sensitivity would give NaN, so the level must be 0 here, while
    // any sound gives the full 127. Both blocks are unvoiced, so the level does not depend on a
    // note.
    setControl (analysisPath (3, "Envelope_Sensitivity"), 0.0f);
    block (3, { 0.0f, 200.0f, 0.5f, 0.0f, 0.0f });
    EXPECT_EQ (processor.level[2].load(), 0.0f);

    block (3, { 0.25f, 200.0f, 0.5f, 0.0f, 0.0f });
    EXPECT_EQ (processor.level[2].load(), 127.0f);
}
} // namespace
