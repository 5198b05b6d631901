/*
 * Feeds synthetic string signals through the processor block by block and checks the MIDI that
 * comes out. Player prepares the processor, keeps a running sample position and collects the
 * messages, while signals are functions of that absolute position and so continue smoothly from
 * one block to the next. The cases cover a pluck and its damping on each open string, silence,
 * devices with two inputs, blocks longer than announced, and preparing one processor a second
 * time.
 */
#include "ProcessorTestSupport.h"

#include <cmath>
#include <functional>
#include <random>

using namespace processor_test;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// Fills channel `channel` of each block from a function of the sample index since the start.
using Signal = std::function<float (int64_t)>;

// Holds a reference, so the processor must outlive it. Constructing a Player prepares the
// processor, and a second Player on the same processor prepares it anew.
struct Player
{
    explicit Player (FaustPlugInAudioProcessor& p, int inputs = 8, int outputs = 2, int size = blockSize)
        : processor (p)
        , block (size)
    {
        preparePlayer (processor, inputs, outputs, rate, size);
        // Processing happens in place, so the buffer needs room for whichever side has more
        // channels.
        audio.setSize (juce::jmax (inputs, outputs), size);
    }

    // Plays `seconds` of audio; `signals` holds one optional signal per device channel.
    std::vector<Bytes> play (double seconds, const std::vector<std::pair<int, Signal>>& signals)
    {
        std::vector<Bytes> all;
        // Rounds up to whole blocks: 0.25 s is 12000 samples or 46.875 blocks, so 47 blocks and
        // 12032 samples are played.
        const auto blocks = (int) std::ceil (seconds * rate / block);
        for (int b = 0; b < blocks; ++b)
        {
            // The buffer still holds the previous block's output, which would otherwise be fed
            // back in on channels without a signal.
            audio.clear();
            for (const auto& [channel, signal] : signals)
                for (int i = 0; i < block; ++i)
                    audio.setSample (channel, i, signal (position + i));
            position += block;

            juce::MidiBuffer midi;
            processor.processBlock (audio, midi);
            for (auto& m : messagesOf (midi))
                all.push_back (std::move (m));
        }
        return all;
    }

    FaustPlugInAudioProcessor& processor;
    int block;
    juce::AudioBuffer<float> audio;
    // Index of the next sample to be played, kept across calls to play.
    int64_t position = 0;
};

// A plucked string: harmonics falling off with their number, decaying together.
Signal pluck (double frequency, int64_t start)
{
    return [frequency, start] (int64_t n)
    {
        if (n < start)
            return 0.0f;
        // Time counts from the pluck, so the sines start at phase zero wherever in the stream it
        // falls.
        const auto t = (double) (n - start) / rate;
        double sum = 0.0;
        for (int h = 1; h <= 6; ++h)
            sum += std::sin (2.0 * juce::MathConstants<double>::pi * frequency * h * t) / h;
        // The harmonic weights add up to 2.45 at most, so the factor 0.3 keeps the peak below
        // 0.74. The sound falls to about 37 percent every 0.8 s.
        return (float) (0.3 * std::exp (-t / 0.8) * sum);
    };
}

// A damped string: only a faint rustle without pitch is left.
Signal rustle()
{
    // Copies of the std::function share this one generator, so the noise runs on rather than
    // repeating, and the fixed seed makes runs repeatable.
    auto noise = std::make_shared<std::minstd_rand> (7);
    return [noise] (int64_t)
    { return (float) (0.002 * (std::uniform_real_distribution<double> (-1.0, 1.0) (*noise))); };
}

// One test case: the string number, its open pitch in Hz and the MIDI note expected. For 110 Hz
// the note is 69 + 12 * log2 (110 / 440) = 45.
struct OpenString
{
    int string;
    double frequency;
    int note;
};

class PluckedString : public ::testing::TestWithParam<OpenString>
{
};

TEST_P (PluckedString, StartsOneNoteOnItsChannelAndEndsItWhenDamped)
{
    const auto& open = GetParam();
    FaustPlugInAudioProcessor processor;
    Player player (processor);
    // String k is device input k + 2, that is channel index k + 1.
    const auto input = open.string + 1;
    // Strings map to MIDI channels in reverse: string 6 uses channel 2 and string 1 uses channel
    // 7. The status byte counts channels from zero, so a note-on for string 6 is 0x91.
    const auto channel = 8 - open.string;

    EXPECT_TRUE (player.play (0.25, {}).empty());

    // The position is read before this call plays anything, so the attack lands on the first
    // sample of its first block.
    const auto ringing = player.play (1.0, { { input, pluck (open.frequency, player.position) } });
    ASSERT_FALSE (ringing.empty());
    EXPECT_EQ (ringing.front().size(), 3u);
    EXPECT_EQ (ringing.front()[0], 0x90 + channel - 1);
    EXPECT_EQ (ringing.front()[1], open.note);
    EXPECT_GT (ringing.front()[2], 0);
    int noteOns = 0;
    for (const auto& m : ringing)
    {
        EXPECT_EQ (m[0] & 0x0f, channel - 1) << "message on another channel";
        // Counts messages with velocity zero as well, so a total of one rules out both a retrigger
        // and an early note end.
        if ((m[0] & 0xf0) == 0x90)
            ++noteOns;
    }
    EXPECT_EQ (noteOns, 1);

    const auto damped = player.play (1.0, { { input, rustle() } });
    // A note ends with a note-on of velocity zero, hence the search for status 0x90. Other
    // messages on the channel may come before it.
    const auto noteOff =
        std::find_if (damped.begin(), damped.end(), [] (const Bytes& m) { return (m[0] & 0xf0) == 0x90; });
    ASSERT_NE (noteOff, damped.end()) << "no note-off after damping";
    EXPECT_EQ (*noteOff, (Bytes{ 0x90 + channel - 1, open.note, 0 }));
    for (const auto& m : damped)
        EXPECT_EQ (m[0] & 0x0f, channel - 1) << "message on another channel";
}

INSTANTIATE_TEST_SUITE_P (AnalysisToMidi, PluckedString,
                          ::testing::Values (OpenString{ 6, 82.407, 40 }, OpenString{ 5, 110.0, 45 },
                                             OpenString{ 4, 146.832, 50 }, OpenString{ 3, 195.998, 55 },
                                             OpenString{ 2, 246.942, 59 }, OpenString{ 1, 329.628, 64 }),
                          [] (const auto& testInfo)
                          { return "String" + std::to_string (testInfo.param.string); });

TEST (AnalysisToMidi, SilenceSendsNothing)
{
    FaustPlugInAudioProcessor processor;
    Player player (processor);
    EXPECT_TRUE (player.play (2.0, {}).empty());
    for (size_t s = 0; s < 6; ++s)
    {
        EXPECT_FALSE (processor.armed[s]);
        // Released is the resting state, so silence must leave it set.
        EXPECT_TRUE (processor.released[s]);
    }
}

TEST (AnalysisToMidi, TwoChannelDeviceSendsNothing)
{
    FaustPlugInAudioProcessor processor;
    Player player (processor, 2, 2);
    // Both channels carry a strong pluck, but the strings start at channel index 2, which a
    // two-channel device does not have.
    const auto messages = player.play (1.5, { { 0, pluck (110.0, 0) }, { 1, pluck (82.407, 0) } });
    EXPECT_TRUE (messages.empty());
    for (size_t s = 0; s < 6; ++s)
        EXPECT_EQ (processor.level[s].load(), 0.0f);
    // The first two inputs still pass through.
    EXPECT_NE (player.audio.getMagnitude (0, 0, blockSize), 0.0f);
}

// Records how the processor calls the DSP, then runs it.
class RecordingDsp : public decorator_dsp
{
public:
    explicit RecordingDsp (base_dsp* analysis)
        : decorator_dsp (analysis)
    {
    }
    void compute (double date, int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs) override
    {
        // Keeps the largest single call and the running total, which together show that a block
        // was split and that no samples were lost or repeated in number.
        longestCall = juce::jmax (longestCall, count);
        samples += count;
        decorator_dsp::compute (date, count, inputs, outputs);
    }
    int longestCall = 0;
    int64_t samples = 0;
};

TEST (AnalysisToMidi, BlocksLongerThanTheAdapterBuffersRunInPieces)
{
    // With 256 announced the limit is 4096, so 8192 samples need at least two calls; with 8192
    // announced a single call is allowed.
    for (const auto announced : { 256, 8192 })
    {
        FaustPlugInAudioProcessor processor;
        // The unique_ptr owns the recorder and the raw pointer is kept for reading its counts. The
        // swap comes before Player, whose constructor prepares the processor.
        auto* recorder = new RecordingDsp (processor.dsp.release());
        processor.dsp.reset (recorder);
        Player player (processor, 2, 2, announced);

        juce::AudioBuffer<float> audio (2, 8192);
        for (int i = 0; i < 8192; ++i)
            audio.setSample (0, i, pluck (110.0, 0) (i));
        // A copy is needed because processBlock overwrites audio in place.
        const juce::AudioBuffer<float> input (audio);
        juce::MidiBuffer midi;
        processor.processBlock (audio, midi);

        EXPECT_EQ (recorder->samples, 8192);
        EXPECT_LE (recorder->longestCall, juce::jmax (4096, announced)) << announced;
        EXPECT_TRUE (midi.isEmpty());
        // The stride of 997 samples nine points, including some beyond the first 4096, so a wrong
        // offset in a later piece would show.
        for (int i = 0; i < 8192; i += 997)
            EXPECT_EQ (audio.getSample (0, i), input.getSample (0, i)) << i;
    }
}

TEST (AnalysisToMidi, LaterDeviceWithMoreInputsGetsThemBack)
{
    FaustPlugInAudioProcessor processor;
    Player stereo (processor, 2, 2);
    stereo.play (0.1, {});

    // Prepares the same processor again with eight inputs. Channel index 7 is string 6, whose
    // level sits at index 5.
    Player full (processor, 8, 2);
    full.play (0.5, { { 7, pluck (82.407, 0) } });
    EXPECT_GT (processor.controlMap.getParamValue (analysisPath (6, "Amplitude")), 0.01f);
    EXPECT_GT (processor.level[5].load(), 10.0f);
}
} // namespace
