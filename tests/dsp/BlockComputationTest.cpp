/*
 * Feeds blocks of audio through mydsp and checks what each string's chain leaves behind: filtered
 * and decimated buffers, tracker results and amplitude followers. Block supplies eight channels,
 * fillTones writes a tone on the six string channels, and PreparedDsp owns a DSP that has had its
 * set-up calls. referenceCompute repeats the block computation in plain steps, so a second DSP fed
 * the same input can be compared bit for bit. State carries over between blocks, so tests that
 * wait for a detection advance a sample position to keep the tones continuous.
 */
#include "dsp/mydsp.h"

#include "ReferenceTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
// Index s means the same string throughout: its audio is on channel 7 - s and its controls are
// under In_(6 - s). For s = 2 that is 146.83 Hz, channel 5 and In_4.
const double openStrings[6] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 }; // In_6 .. In_1

// An eight-channel buffer used in place, as the processor does.
struct Block
{
    std::array<std::vector<float>, 8> channels;
    // The default copy duplicates these addresses as they are, so a copied Block still points at
    // its source's buffers. Set them again before passing on the copy's data().
    std::array<float*, 8> pointers{};

    explicit Block (int count)
    {
        for (size_t c = 0; c < 8; ++c)
        {
            channels[c].assign (size_t (count), 0.0f);
            pointers[c] = channels[c].data();
        }
    }
    float** data() { return pointers.data(); }
};

// Adds four harmonics with amplitudes 1, 1/2, 1/3 and 1/4, then scales by 0.3. The result can't
// exceed 0.3 * 2.083 = 0.625 in magnitude.
double tone (double f, double t)
{
    double v = 0.0;
    for (int h = 1; h <= 4; ++h)
        v += std::sin (2.0 * M_PI * f * h * t) / h;
    return 0.3 * v;
}

// Fills the string channels (In_6 on channel 7 ... In_1 on channel 2) with a tone each, the open
// strings or those tones times pitch.
void fillTones (Block& b, int count, long start, int rate, double pitch = 1.0)
{
    // Time comes from the absolute sample index, so a block that starts where the last one ended
    // continues the phase without a jump. Channels 0 and 1 are left untouched.
    for (int s = 0; s < 6; ++s)
        for (int i = 0; i < count; ++i)
            b.channels[size_t (7 - s)][size_t (i)] =
                float (tone (openStrings[s] * pitch, double (start + i) / rate));
}

struct PreparedDsp
{
    std::unique_ptr<mydsp> dsp;
    explicit PreparedDsp (int rate, mydsp::TrackerFactory factory = pitchTrackerCreate)
        : dsp (std::make_unique<mydsp> (factory))
    {
        dsp->instanceResetUserInterface();
        dsp->instanceConstants (rate);
        dsp->instanceClear();
    }
    float value (const std::string& path) { return dsp->controlMap.getParamValue (path); }
    std::string path (int k, const char* name)
    {
        return "/Hextune/Inputs/In_" + std::to_string (k) + "/Analysis/" + name;
    }
};

// The block computation written out with the plain resampler and the per-sample stage
// interleaved string by string, as the reference for the fast path.
void referenceCompute (mydsp& d, int count, float** io)
{
    // Precondition: every analyser has a tracker, as the loop dereferences it.
    std::vector<float> scratch (static_cast<size_t> (count));
    for (int s = 0; s < 6; ++s)
    {
        auto& a = d.analysers[size_t (s)];
        float* c = io[7 - s];
        // Filtering and decimation both work in the channel's own buffer. With count = 256 and D =
        // 16, samples 0 to 15 end up decimated and 16 to 255 keep the lowpass output. The
        // followers below read this mixture, so the strings' loop must finish first.
        a.lowpass.processInPlace (c, count);
        const int D = s < 2 ? 16 : 8;
        const uint64_t n = uint64_t (count) / uint64_t (D);
        lanczosResample (c, uint64_t (count), c, n);
        referenceTrackerProcess (a.tracker.get(), c, scratch.data(), int (n));
        // The period counts decimated samples, hence the factor 1 / D. At 48000 Hz and D = 16 a
        // period of 27.27 gives about 110 Hz; a period of 0 gives infinity.
        d.freq[s] = (float (d.sampleRate) / a.tracker->period) * (D == 16 ? 0.0625f : 0.125f);
        d.coherence[s] = a.tracker->coherence;
    }
    // Turns a time into a one-pole coefficient. A time of practically 0 gives 0 instead of a
    // division by zero, and the state then equals the newest input.
    auto pole = [&] (float t) { return std::fabs (t) < 1.1920929e-07f ? 0.0f : expf (-d.samplePeriod / t); };
    float p3[6], p2[6], pa[6], g2[6], gw[6];
    for (int s = 0; s < 6; ++s)
    {
        p3[s] = pole (d.amp3Speed[s] * 0.14476483f);
        p2[s] = pole (d.amp2Speed[s] * 0.14476483f);
        pa[s] = pole (d.ampSmoothing[s]);
        // Floating-point products depend on their grouping. Multiplying in another order, here or
        // in the sample loop, could change the last bit and break the exact comparison.
        g2[s] = d.gain[s] * d.gain[s];
        gw[s] = g2[s] * d.rmsWeight;
    }
    for (int i = 0; i < count; ++i)
    {
        for (int s = 0; s < 6; ++s)
        {
            const float x = io[7 - s][i];
            const float x2 = x * x;
            const float u = g2[s] * x2;
            // amp3 and amp2 smooth the gained square and then take the root. amplitude smooths
            // twice: first the square, then the root of that result.
            d.amp3State[s] = u * (1.0f - p3[s]) + d.amp3State[s] * p3[s];
            d.amp3[s] = sqrtf (d.amp3State[s]);
            d.amp2State[s] = u * (1.0f - p2[s]) + d.amp2State[s] * p2[s];
            d.amp2[s] = sqrtf (d.amp2State[s]);
            d.rmsState[s] = x2 * gw[s] + d.rmsState[s] * d.rmsPole;
            d.amplitudeState[s] = sqrtf (d.rmsState[s]) * (1.0f - pa[s]) + d.amplitudeState[s] * pa[s];
            d.amplitude[s] = d.amplitudeState[s];
        }
    }
}

// Compares representations, not values: a NaN matches one with the same pattern, while 0.0 and
// -0.0 differ. Arrays come in by reference, so sizeof covers all their elements.
template <typename T> bool sameBits (const T& a, const T& b)
{
    return std::memcmp (&a, &b, sizeof (T)) == 0;
}
} // namespace

TEST (BlockComputation, MatchesThePlainEvaluationBitForBit)
{
    for (int rate : { 44100, 48000 })
    {
        PreparedDsp fast (rate), plain (rate);
        for (auto* d : { fast.dsp.get(), plain.dsp.get() })
        {
            d->gain[1] = 2.5f;
            d->amp3Speed[4] = 0.0f;
            d->ampSmoothing[0] = 0.3f;
        }

        std::mt19937 rng (1);
        std::uniform_real_distribution<float> noise (-0.05f, 0.05f);
        long position = 0;
        float bestCoherence = 0.0f;
        // The sizes include an empty block, one too short for any decimated sample (7) and ones
        // that leave a remainder (13 gives 0 and 1 samples, 100 gives 6 and 12). Small and large
        // blocks alternate because the state must carry over correctly between them.
        for (int count : { 256, 256, 256, 256, 256, 0, 7, 100, 256, 1024, 4096, 256, 13, 512, 256, 5000 })
        {
            Block a (count);
            fillTones (a, count, position, rate);
            // Noise goes on channels 0 and 1 too, which fillTones leaves at 0, so their
            // pass-through is compared on real data.
            for (size_t c = 0; c < 8; ++c)
                for (auto& v : a.channels[c])
                    v += noise (rng);
            Block b = a;
            for (size_t c = 0; c < 8; ++c)
                b.pointers[c] = b.channels[c].data();
            position += count;

            fast.dsp->compute (-1.0, count, a.data(), a.data());
            referenceCompute (*plain.dsp, count, b.data());

            for (size_t c = 0; c < 8; ++c)
                EXPECT_EQ (a.channels[c], b.channels[c]) << rate << " count " << count << " channel " << c;
            bestCoherence = std::max (bestCoherence, fast.dsp->coherence[0]);
            const mydsp& x = *fast.dsp;
            const mydsp& y = *plain.dsp;
            EXPECT_TRUE (sameBits (x.freq, y.freq)) << count;
            EXPECT_TRUE (sameBits (x.coherence, y.coherence)) << count;
            EXPECT_TRUE (sameBits (x.amplitude, y.amplitude)) << count;
            EXPECT_TRUE (sameBits (x.amp2, y.amp2)) << count;
            EXPECT_TRUE (sameBits (x.amp3, y.amp3)) << count;
            EXPECT_TRUE (sameBits (x.rmsState, y.rmsState)) << count;
            for (size_t s = 0; s < 6; ++s)
                EXPECT_TRUE (sameBits (x.analysers[s].lowpass.state, y.analysers[s].lowpass.state));
        }
        // The comparison means something only if the tones were found.
        EXPECT_GT (bestCoherence, 0.5f);
    }
}

TEST (BlockComputation, ShortBlocksFeedTheTrackersTruncatedCounts)
{
    struct Case
    {
        int count;
        int low;  // samples reaching In_6 and In_5
        int high; // samples reaching In_4 .. In_1
    };
    // 12 samples make 12 / 16 = 0 for the two low strings and 12 / 8 = 1 for the others.
    for (const Case c : { Case{ 0, 0, 0 }, Case{ 7, 0, 0 }, Case{ 12, 0, 1 }, Case{ 100, 6, 12 } })
    {
        PreparedDsp p (48000);
        Block b (c.count);
        fillTones (b, c.count, 0, 48000);
        const Block before = b;
        // A marker that the tracker has to replace. With a truncated count of 0, writeIndex stays
        // 0 whether or not the tracker is called, so only this shows the call.
        for (auto& a : p.dsp->analysers)
            a.tracker->workBuffer[0] = -7.0f;

        p.dsp->compute (c.count, b.data(), b.data());

        for (int s = 0; s < 6; ++s)
        {
            const auto* t = p.dsp->analysers[size_t (s)].tracker.get();
            EXPECT_EQ (t->writeIndex, s < 2 ? c.low : c.high) << c.count << " string " << s;
            EXPECT_EQ (t->workBuffer[0], 1.0f) << "every tracker is called, also with no samples";
        }
        // Past the decimated samples each string channel holds its lowpass output.
        if (c.count == 100)
        {
            // A separate filter run on the untouched input gives the expected output. The
            // comparison starts at index 6 because 100 / 16 = 6 decimated samples have overwritten
            // the beginning of channel 7.
            mydsp reference;
            reference.instanceConstants (48000);
            auto channel = before.channels[7];
            reference.analysers[0].lowpass.processInPlace (channel.data(), 100);
            EXPECT_TRUE (std::equal (channel.begin() + 6, channel.end(), b.channels[7].begin() + 6));
        }
    }
}

TEST (BlockComputation, PublishesInfinityAndZeroUntilTheFirstDetection)
{
    // Infinity is what the rate divided by a period of 0 gives, so readers of freq must expect it
    // before the first result.
    PreparedDsp p (48000);
    for (int count : { 0, 5, 256 })
    {
        Block b (count);
        p.dsp->compute (count, b.data(), b.data());
        for (int k = 1; k <= 6; ++k)
        {
            EXPECT_EQ (p.value (p.path (k, "freq")), std::numeric_limits<float>::infinity()) << k;
            EXPECT_EQ (p.value (p.path (k, "coherence")), 0.0f) << k;
        }
    }
}

TEST (BlockComputation, PassesTheFirstTwoChannelsThrough)
{
    PreparedDsp p (48000);
    const int count = 256;
    Block in (count);
    fillTones (in, count, 0, 48000);
    for (int i = 0; i < count; ++i)
    {
        // Two ramps of opposite sign and different slope, so swapped or shifted channels would not
        // compare equal.
        in.channels[0][size_t (i)] = float (i) * 0.001f;
        in.channels[1][size_t (i)] = -float (i) * 0.002f;
    }
    const Block original = in;

    // In place, and with output buffers of their own.
    p.dsp->compute (count, in.data(), in.data());
    EXPECT_EQ (in.channels[0], original.channels[0]);
    EXPECT_EQ (in.channels[1], original.channels[1]);
    EXPECT_NE (in.channels[2], original.channels[2]) << "string channels are filtered in place";

    Block again = original;
    for (size_t c = 0; c < 8; ++c)
        again.pointers[c] = again.channels[c].data();
    // Neither ramp contains 9.0 (they end at 0.255 and -0.51), so a sample left unwritten would
    // show. The list has two entries, so compute may write no further outputs.
    std::vector<float> left (count, 9.0f), right (count, 9.0f);
    float* outputs[2] = { left.data(), right.data() };
    p.dsp->compute (count, again.data(), outputs);
    EXPECT_EQ (left, original.channels[0]);
    EXPECT_EQ (right, original.channels[1]);
}

TEST (BlockComputation, DetectsEachOpenStringWithinOnePercent)
{
    for (int rate : { 44100, 48000 })
    {
        for (int count : { 256, 512 })
        {
            PreparedDsp p (rate);
            // The shortest run, 40 blocks of 256 at 48000 Hz, gives the trackers about 0.21 s to
            // settle.
            long position = 0;
            for (int block = 0; block < 40; ++block)
            {
                Block b (count);
                fillTones (b, count, position, rate);
                position += count;
                p.dsp->compute (-1.0, count, b.data(), b.data());
            }
            for (int s = 0; s < 6; ++s)
            {
                const int k = 6 - s;
                // 1 percent is about 17 cents; for In_6 it allows 0.82 Hz on either side of 82.41.
                EXPECT_NEAR (p.value (p.path (k, "freq")), openStrings[s], openStrings[s] * 0.01)
                    << rate << " Hz, blocks of " << count << ", In_" << k;
                EXPECT_GT (p.value (p.path (k, "coherence")), 0.8f) << rate << " In_" << k;
                EXPECT_GT (p.value (p.path (k, "Amplitude")), 0.05f) << rate << " In_" << k;
            }
        }
    }
}

TEST (BlockComputation, NonFiniteInputOnOneStringRecovers)
{
    const int rate = 48000, count = 256;
    PreparedDsp hit (rate), clean (rate);
    long position = 0;
    // run does not advance position, because it is called once for each DSP and both must get the
    // same stretch of the tone. The loops advance it.
    auto run = [&] (PreparedDsp& p, bool burst, bool silentLowE)
    {
        Block b (count);
        fillTones (b, count, position, rate);
        if (silentLowE)
            std::fill (b.channels[7].begin(), b.channels[7].end(), 0.0f);
        if (burst)
        {
            // In a recursive filter or follower a NaN feeds back into each later state, so two bad
            // samples would spoil the string for good unless its state is replaced.
            b.channels[7][10] = std::numeric_limits<float>::quiet_NaN();
            b.channels[7][11] = std::numeric_limits<float>::infinity();
        }
        p.dsp->compute (count, b.data(), b.data());
    };

    for (int block = 0; block < 30; ++block, position += count)
    {
        run (hit, false, false);
        run (clean, false, false);
    }
    run (hit, true, false);
    run (clean, false, false);
    position += count;
    for (int block = 0; block < 10; ++block, position += count)
    {
        run (hit, false, true);
        run (clean, false, true);
    }
    // The string's states are finite again, and a new pluck is detected.
    const auto& lp = hit.dsp->analysers[0].lowpass;
    for (float s : lp.state)
        EXPECT_TRUE (std::isfinite (s));
    EXPECT_TRUE (std::isfinite (hit.dsp->rmsState[0]));
    for (int block = 0; block < 30; ++block, position += count)
    {
        run (hit, false, false);
        run (clean, false, false);
    }
    EXPECT_NEAR (hit.value (hit.path (6, "freq")), openStrings[0], openStrings[0] * 0.01);
    EXPECT_GT (hit.value (hit.path (6, "coherence")), 0.8f);
    EXPECT_TRUE (std::isfinite (hit.dsp->amplitude[0]));
    EXPECT_GT (hit.dsp->amplitude[0], 0.05f);

    // The other strings never noticed.
    for (int s = 1; s < 6; ++s)
    {
        // String 0 is left out because its history differs by the burst. The others got identical
        // input in both DSPs, so even the last bit must agree.
        EXPECT_TRUE (sameBits (hit.dsp->freq[s], clean.dsp->freq[s])) << s;
        EXPECT_TRUE (sameBits (hit.dsp->amplitude[s], clean.dsp->amplitude[s])) << s;
        EXPECT_TRUE (sameBits (hit.dsp->analysers[size_t (s)].lowpass.state,
                               clean.dsp->analysers[size_t (s)].lowpass.state));
    }
}

TEST (BlockComputation, FollowersWithoutSmoothingOrGain)
{
    PreparedDsp p (48000);
    // A speed of 0 makes the pole 0, so amp3State is just the latest gained square. A gain of 0
    // makes the input terms 0, and states that start at 0 stay there.
    p.dsp->amp3Speed[3] = 0.0f; // In_3
    p.dsp->gain[0] = 0.0f;      // In_6
    const int count = 256;
    Block b (count);
    fillTones (b, count, 0, 48000);
    p.dsp->compute (count, b.data(), b.data());

    // Without smoothing amp3 is the gained magnitude of the last sample.
    const float last = b.channels[4][count - 1];
    // In_3 is channel 4. Its sample 255 is still the lowpass output the follower read, since 256 /
    // 8 = 32 decimated samples fill only indices 0 to 31.
    EXPECT_EQ (p.dsp->amp3[3], sqrtf (1.0f * (last * last)));
    EXPECT_EQ (p.dsp->amplitude[0], 0.0f);
    EXPECT_EQ (p.dsp->amp2[0], 0.0f);
    EXPECT_EQ (p.dsp->amp3[0], 0.0f);
    EXPECT_GT (p.dsp->amplitude[1], 0.0f);
}

TEST (BlockComputation, MissingTrackerIsAnalysedAsSilence)
{
    // Static, so the lambda can count without a capture; set to 0 again so that a repeated run in
    // the same process also fails at the third tracker.
    static int made = 0;
    made = 0;
    // The third tracker (In_4) cannot be made.
    auto factory = []() -> PitchTracker* { return made++ == 2 ? nullptr : pitchTrackerCreate(); };
    PreparedDsp p (48000, factory);
    ASSERT_EQ (p.dsp->analysers[2].tracker, nullptr);

    long position = 0;
    for (int block = 0; block < 30; ++block, position += 256)
    {
        Block b (256);
        fillTones (b, 256, position, 48000);
        p.dsp->compute (256, b.data(), b.data());
    }
    // Without a tracker the string publishes the same values as one that has not detected anything
    // yet.
    EXPECT_EQ (p.value (p.path (4, "freq")), std::numeric_limits<float>::infinity());
    EXPECT_EQ (p.value (p.path (4, "coherence")), 0.0f);
    EXPECT_GT (p.dsp->amplitude[2], 0.0f) << "its followers still run";
    EXPECT_NEAR (p.value (p.path (3, "freq")), openStrings[3], openStrings[3] * 0.01);
}

TEST (BlockComputation, ClearRestartsTheFollowersOnly)
{
    PreparedDsp p (48000);
    Block b (256);
    fillTones (b, 256, 0, 48000);
    p.dsp->compute (256, b.data(), b.data());
    // Read before the clear, since the filter state and the published amplitude must survive it
    // while rmsState returns to 0.
    const float lowpassState = p.dsp->analysers[5].lowpass.state[0];
    const float amplitude = p.dsp->amplitude[5];
    ASSERT_GT (amplitude, 0.0f);

    p.dsp->instanceConstants (48000);
    p.dsp->instanceClear();
    EXPECT_EQ (p.dsp->rmsState[5], 0.0f);
    EXPECT_EQ (p.dsp->analysers[5].lowpass.state[0], lowpassState);
    EXPECT_EQ (p.dsp->amplitude[5], amplitude) << "the cell keeps its value until the next block";
}

// A device that changes its rate prepares the DSP again: the followers then decay as for the new
// rate, exactly as in a DSP that only ever ran at it.
TEST (BlockComputation, FollowersTakeTheRateOfTheLatestPrepare)
{
    PreparedDsp moved (48000), fresh (96000);
    Block silence (256);
    // Zeros make the DSP run at 48000 Hz but leave its follower states at 0, so afterwards only
    // values still derived from the old rate could tell it from fresh.
    moved.dsp->compute (256, silence.data(), silence.data());
    moved.dsp->instanceConstants (96000);
    moved.dsp->instanceClear();

    Block a (256), b (256);
    fillTones (a, 256, 0, 96000);
    fillTones (b, 256, 0, 96000);
    moved.dsp->compute (256, a.data(), a.data());
    fresh.dsp->compute (256, b.data(), b.data());

    ASSERT_GT (fresh.dsp->amplitude[0], 0.0f);
    EXPECT_TRUE (sameBits (moved.dsp->amplitude, fresh.dsp->amplitude));
    EXPECT_TRUE (sameBits (moved.dsp->amp2, fresh.dsp->amp2));
    EXPECT_TRUE (sameBits (moved.dsp->amp3, fresh.dsp->amp3));
}

TEST (BlockComputation, PrepareRestartsEachTrackersInputAndKeepsItsResult)
{
    const int rate = 48000;
    const double fifth = 1.5;
    PreparedDsp p (rate);
    long position = 0;
    auto play = [&] (int count, double pitch)
    {
        Block b (count);
        fillTones (b, count, position, rate, pitch);
        position += count;
        p.dsp->compute (count, b.data(), b.data());
    };
    for (int block = 0; block < 10; ++block)
        play (1024, 1.0);

    // The strings move up a fifth in a block whose decimated length (67 or 134 samples) leaves
    // every tracker off its hop boundary, with the new tone in its input.
    play (1072, fifth);
    // Kept for an exact comparison after the prepare. The check below shows that the results still
    // describe the old pitch, although the last block already carried the new one.
    float freq[6], coherence[6];
    for (int s = 0; s < 6; ++s)
    {
        const int k = 6 - s;
        freq[s] = p.value (p.path (k, "freq"));
        coherence[s] = p.value (p.path (k, "coherence"));
        ASSERT_NEAR (freq[s], openStrings[s], openStrings[s] * 0.01) << "In_" << k;
    }

    p.dsp->instanceConstants (rate);
    p.dsp->instanceClear();

    // Each tracker first analyses its emptied input, finds nothing and keeps its last result ...
    play (1024, fifth);
    for (int s = 0; s < 6; ++s)
    {
        const int k = 6 - s;
        EXPECT_EQ (p.value (p.path (k, "freq")), freq[s]) << "In_" << k;
        EXPECT_EQ (p.value (p.path (k, "coherence")), coherence[s]) << "In_" << k;
    }
    // ... and, analysing on its hop boundaries again, finds the new tone in the next block.
    play (1024, fifth);
    for (int s = 0; s < 6; ++s)
    {
        const int k = 6 - s;
        EXPECT_NEAR (p.value (p.path (k, "freq")), openStrings[s] * fifth, openStrings[s] * fifth * 0.01)
            << "In_" << k;
        EXPECT_GT (p.value (p.path (k, "coherence")), 0.8f) << "In_" << k;
    }
}

TEST (BlockComputation, EmptyBlockLeavesTheBargraphs)
{
    PreparedDsp p (48000);
    Block b (256);
    fillTones (b, 256, 0, 48000);
    p.dsp->compute (256, b.data(), b.data());
    const mydsp& d = *p.dsp;
    float amplitude[6], amp2[6], amp3[6];
    std::copy (std::begin (d.amplitude), std::end (d.amplitude), amplitude);
    std::copy (std::begin (d.amp2), std::end (d.amp2), amp2);
    std::copy (std::begin (d.amp3), std::end (d.amp3), amp3);
    for (float a : amplitude)
        ASSERT_GT (a, 0.0f);

    // A prepare restarts the followers at 0, so the cells now differ from what the states give.
    p.dsp->instanceConstants (48000);
    p.dsp->instanceClear();
    // With count 0 there is no sample to run the followers on. Cells written from the cleared
    // states would fall to 0 here and fail the checks.
    Block empty (0);
    p.dsp->compute (0, empty.data(), empty.data());

    for (int s = 0; s < 6; ++s)
    {
        EXPECT_EQ (d.amplitude[s], amplitude[s]) << s;
        EXPECT_EQ (d.amp2[s], amp2[s]) << s;
        EXPECT_EQ (d.amp3[s], amp3[s]) << s;
    }
}

TEST (BlockComputation, BeforeTheFirstSetUpEachPublicationIsReportedAndDropped)
{
    mydsp dsp;
    // instanceConstants, which PreparedDsp calls between these two, is left out, and the control
    // paths are then not found.
    dsp.instanceResetUserInterface();
    dsp.instanceClear();
    Block b (64);
    testing::internal::CaptureStderr();
    dsp.compute (64, b.data(), b.data());
    const std::string errors = testing::internal::GetCapturedStderr();

    size_t lines = 0;
    for (size_t at = errors.find ("ERROR : setParamValue '"); at != std::string::npos;
         at = errors.find ("ERROR : setParamValue '", at + 1))
        ++lines;
    // Six strings publish two values each, freq and coherence.
    EXPECT_EQ (lines, 12u);
    EXPECT_NE (errors.find ("ERROR : setParamValue '/Hextune/Inputs/In_6/Analysis/freq' not found\n"),
               std::string::npos);
    EXPECT_NE (errors.find ("ERROR : setParamValue '/Hextune/Inputs/In_1/Analysis/coherence' not found\n"),
               std::string::npos);
    EXPECT_EQ (dsp.freq[0], 110.0f) << "the value is dropped";
}
