/*
 * Checks a Lanczos resampler in its direct, precomputed-weight, multi-channel and interleaved-lane
 * forms against a reference, mostly bit for bit. The weights are built from a pair of lengths
 * alone, so one build serves any signal of that length. In-place runs are compared with in-place
 * reference runs, because overwriting the source changes the first outputs. Further tests pin the
 * window bounds, the edge lengths and the replacement order of the weight cache.
 */
#include "dsp/LanczosResampler.h"

#include "ReferenceResampler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace
{
// The decaying sine is the same for every seed and only the noise differs, so signals made with
// different seeds share their shape but not their samples.
std::vector<float> pluck (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (size_t i = 0; i < n; ++i)
        v[i] = 0.6f * std::sin (0.05f * float (i)) * std::exp (-0.001f * float (i)) + 0.1f * noise (rng);
    return v;
}

// Comparing bytes lets a NaN match an identical NaN and tells +0 from -0, neither of which ==
// does. The test for n == 0 comes first because data() of an empty vector may be null, which
// memcmp does not allow.
bool sameBits (const float* a, const float* b, size_t n)
{
    return n == 0 || std::memcmp (a, b, n * sizeof (float)) == 0;
}
} // namespace

TEST (LanczosResampler, CachedWeightsGiveTheReferenceBitForBit)
{
    for (uint64_t srcLen : { 0u, 7u, 100u, 256u, 1024u, 4096u })
    {
        for (uint64_t factor : { 8u, 16u })
        {
            // Integer division makes this 0 for lengths 0 and 7, so those cases must write no
            // output at all. Length 100 gives 12 and 6, where the true ratio is not exactly 1/8 or
            // 1/16.
            const uint64_t dstLen = srcLen / factor;
            const auto input = pluck (size_t (srcLen), unsigned (srcLen + factor));
            LanczosWeights weights;
            weights.build (srcLen, dstLen);

            // Separate buffers; the guard words show that nothing beyond dstLen is written.
            std::vector<float> expected (size_t (dstLen) + 1, -9.0f), literal = expected, cached = expected;
            referenceResample (input.data(), srcLen, expected.data(), dstLen);
            lanczosResample (input.data(), srcLen, literal.data(), dstLen);
            lanczosResampleWithWeights (weights, input.data(), cached.data());
            EXPECT_TRUE (sameBits (expected.data(), literal.data(), expected.size()))
                << srcLen << "/" << factor;
            EXPECT_TRUE (sameBits (expected.data(), cached.data(), expected.size()))
                << srcLen << "/" << factor;

            // In place.
            auto expectedInPlace = input, literalInPlace = input, cachedInPlace = input;
            // The reference also reads and writes one buffer here, so its expected values include
            // the effect of outputs landing on samples that later windows still read.
            referenceResample (expectedInPlace.data(), srcLen, expectedInPlace.data(), dstLen);
            lanczosResample (literalInPlace.data(), srcLen, literalInPlace.data(), dstLen);
            lanczosResampleWithWeights (weights, cachedInPlace.data(), cachedInPlace.data());
            // The whole input length is compared, not just dstLen, so the samples behind the
            // outputs must be unchanged as well.
            EXPECT_TRUE (sameBits (expectedInPlace.data(), literalInPlace.data(), input.size()))
                << srcLen << "/" << factor;
            EXPECT_TRUE (sameBits (expectedInPlace.data(), cachedInPlace.data(), input.size()))
                << srcLen << "/" << factor;

            // Several channels side by side, each with its own signal; a NaN in one channel
            // must not reach the others.
            for (int numChannels : { 1, 2, 4 })
            {
                std::vector<std::vector<float>> channels, expectedChannels;
                std::vector<float*> pointers;
                for (int c = 0; c < numChannels; ++c)
                {
                    channels.push_back (pluck (size_t (srcLen), unsigned (c + 17)));
                    // Only channel 1 carries the NaN, and only when the block is long enough to
                    // have a sample 50.
                    if (c == 1 && srcLen > 50)
                        channels.back()[50] = std::numeric_limits<float>::quiet_NaN();
                    expectedChannels.push_back (channels.back());
                    // Each expected channel is resampled on its own, so any mixing between
                    // channels in the joint call shows up as a difference.
                    referenceResample (expectedChannels.back().data(), srcLen, expectedChannels.back().data(),
                                       dstLen);
                }
                for (auto& c : channels)
                    pointers.push_back (c.data());
                lanczosResampleInPlace (weights, pointers.data(), numChannels);
                for (int c = 0; c < numChannels; ++c)
                    EXPECT_TRUE (sameBits (channels[size_t (c)].data(), expectedChannels[size_t (c)].data(),
                                           size_t (srcLen)))
                        << srcLen << "/" << factor << " channel " << c << " of " << numChannels;
            }
        }
    }
}

TEST (LanczosResampler, InPlaceDiffersOnlyInTheFirstThreeOutputs)
{
    struct Case
    {
        uint64_t srcLen, dstLen;
    };
    for (const Case c : { Case{ 512, 64 }, Case{ 512, 32 }, Case{ 100, 12 } })
    {
        const auto input = pluck (size_t (c.srcLen), 3);
        std::vector<float> separate (size_t (c.dstLen));
        lanczosResample (input.data(), c.srcLen, separate.data(), c.dstLen);
        auto inPlace = input;
        lanczosResample (inPlace.data(), c.srcLen, inPlace.data(), c.dstLen);

        // The windows of outputs 0 to 2 begin at input 0 and so cover the slots being written.
        // Output 3 begins at input 4, 8 and 4 in the three cases, beyond slots 0 to 3, and later
        // windows move ahead faster than the writes. Output 0 is expected to differ too, which no
        // earlier output can cause: its own slot has to change while its window is still being
        // read.
        for (uint64_t i = 0; i < 3; ++i)
            EXPECT_NE (inPlace[size_t (i)], separate[size_t (i)])
                << c.srcLen << "->" << c.dstLen << " at " << i;
        EXPECT_TRUE (sameBits (inPlace.data() + 3, separate.data() + 3, size_t (c.dstLen - 3)))
            << c.srcLen << "->" << c.dstLen;
        // Inputs from dstLen on are left in place.
        EXPECT_TRUE (
            sameBits (inPlace.data() + c.dstLen, input.data() + c.dstLen, size_t (c.srcLen - c.dstLen)));
    }
}

TEST (LanczosResampler, Windows)
{
    LanczosWeights byEight;
    byEight.build (512, 64);
    for (uint64_t i = 0; i < 64; ++i)
    {
        // Output i is centred at 8i + 4 and reaches 24 inputs to each side, giving 8i - 20 to 8i +
        // 28, cut to the source. The comparison comes before the subtraction because the unsigned
        // difference would wrap for i below 3. Output 2 covers 0 to 44, and output 63 covers 484
        // to 512.
        const uint64_t left = i * 8 >= 20 ? i * 8 - 20 : 0;
        const uint64_t right = std::min<uint64_t> (512, 8 * i + 28);
        EXPECT_EQ (byEight.firstTap[size_t (i)], left) << i;
        EXPECT_EQ (byEight.tapCount[size_t (i)], right - left) << i;
    }
    EXPECT_EQ (byEight.tapCount[10], 48u);

    LanczosWeights bySixteen;
    bySixteen.build (512, 32);
    // By 16 the reach is 48 around 16i + 8: output 0 keeps 0 to 56, output 3 starts at 56 - 48 =
    // 8, and output 10 has the full 96 taps.
    EXPECT_EQ (bySixteen.tapCount[0], 56u);
    EXPECT_EQ (bySixteen.firstTap[3], 8u);
    EXPECT_EQ (bySixteen.tapCount[10], 96u);

    // 100 -> 12 uses the ratio 0.12: S = 25 and output 5 is centred at 45.83.
    LanczosWeights uneven;
    uneven.build (100, 12);
    const float c = 5.5f / (12.0f / 100.0f);
    // Adding 0.5 and truncating rounds the bounds 20.83 and 70.83 to 21 and 71, so this window has
    // 50 taps.
    EXPECT_EQ (uneven.firstTap[5], uint64_t ((c - 25.0f) + 0.5f));
    EXPECT_EQ (uneven.firstTap[5] + uneven.tapCount[5], uint64_t ((25.0f + c) + 0.5f));
}

TEST (LanczosResampler, EdgeLengthsAndConstants)
{
    float untouched[4] = { 7, 7, 7, 7 };
    const float src[4] = { 1, 2, 3, 4 };
    lanczosResample (src, 4, untouched, 0);
    EXPECT_EQ (untouched[0], 7.0f);

    // An empty source must still fill the destination with zeros; the 7s would reveal an output
    // left unwritten.
    float out[3] = { 7, 7, 7 };
    lanczosResample (src, 0, out, 3);
    for (float v : out)
        EXPECT_EQ (v, 0.0f);

    // Same length: each output is its input within rounding.
    const auto input = pluck (64, 5);
    std::vector<float> same (64);
    lanczosResample (input.data(), 64, same.data(), 64);
    for (size_t i = 0; i < 64; ++i)
        EXPECT_NEAR (same[i], input[i], 1e-5f) << i;

    // A constant stays constant, also where the window is cut at the ends.
    for (uint64_t dstLen : { 64u, 32u, 12u, 100u, 300u })
    {
        // This holds only if the weights of each window sum to one within rounding. The lengths
        // cover shrinking, equal length and, with 300, stretching.
        const std::vector<float> constant (100, 0.75f);
        std::vector<float> resampled (static_cast<size_t> (dstLen));
        lanczosResample (constant.data(), 100, resampled.data(), dstLen);
        for (float v : resampled)
            EXPECT_NEAR (v, 0.75f, 1e-5f) << dstLen;
    }
}

TEST (LanczosResampler, CacheKeepsEachLengthPairAndReusesItsSlots)
{
    LanczosWeightCache cache (2);
    const LanczosWeights* a = &cache.get (256, 32);
    const LanczosWeights* b = &cache.get (256, 16);
    // Equal addresses show that a repeated pair is served from its slot and that filling the
    // second slot did not move the first.
    EXPECT_EQ (&cache.get (256, 32), a);
    EXPECT_EQ (&cache.get (256, 16), b);
    EXPECT_EQ (cache.size(), 2u);

    // A third pair replaces the least recently used one.
    cache.get (256, 32);
    const LanczosWeights& c = cache.get (100, 12);
    // The 256 to 32 pair was requested again just before, so the 256 to 16 slot is the oldest and
    // is rebuilt. From here on b points at the weights for 100 to 12.
    EXPECT_EQ (&c, b);
    EXPECT_EQ (c.srcLen, 100u);
    EXPECT_EQ (c.dstLen, 12u);
    EXPECT_EQ (cache.size(), 2u);
    EXPECT_EQ (cache.get (256, 32).dstLen, 32u);
}

// The block computation decimates its strings in place, interleaved eight floats a sample: lanes 0
// to 3 by 8, lanes 4 and 5 by 16 beside a copy of them 16 samples on in lanes 6 and 7. Which
// outputs may run side by side depends on the block length, so every length up to 8192 is run,
// spread over shards that ctest runs side by side.
class ResamplerLanesAtEveryLength : public testing::TestWithParam<int>
{
public:
    // Each shard steps through the lengths by 32, so shard 0 runs 1, 33, up to 8161, and shard 31
    // runs 32, 64, up to 8192: 256 lengths each with no overlap.
    static constexpr int shards = 32;
    static constexpr int longestBlock = 8192;
};

TEST_P (ResamplerLanesAtEveryLength, MatchTheReferenceInPlace)
{
    constexpr size_t stride = 8;
    std::vector<float> signals[6];
    for (size_t l = 0; l < 6; ++l)
        signals[l] = pluck (size_t (longestBlock), unsigned (l + 1));

    LanczosWeights byEight, bySixteen;
    std::vector<float> lanes, expected[6];
    std::vector<int> wrongLengths;
    for (int count = 1 + GetParam(); count <= longestBlock; count += shards)
    {
        const auto n = size_t (count);
        lanes.assign (n * stride, 0.0f);
        for (size_t j = 0; j < n; ++j)
        {
            for (size_t l = 0; l < 6; ++l)
                lanes[j * stride + l] = signals[l][j];
            // Sixteen samples are one output step at factor 16, so for a block divisible by 16,
            // output i of lane 6 corresponds to output i + 1 of lane 4. Reads past the block
            // become zero.
            for (size_t l = 4; l < 6; ++l)
                lanes[j * stride + l + 2] = j + 16 < n ? signals[l][j + 16] : 0.0f;
        }
        // Blocks shorter than 8, or 16 for the second set, have no outputs, and their lanes must
        // come back unchanged.
        byEight.build (n, n / 8);
        bySixteen.build (n, n / 16);
        lanczosResampleLanes (byEight, lanes.data(), stride, 4);
        // The offset makes lanes 4 to 7 the first four seen by this call while the stride stays at
        // a whole sample. The final 16 matches the shift used to fill lanes 6 and 7.
        lanczosResampleLanePairs (bySixteen, lanes.data() + 4, stride, 16);

        float* channels[6];
        for (size_t l = 0; l < 6; ++l)
        {
            expected[l].assign (signals[l].begin(), signals[l].begin() + count);
            channels[l] = expected[l].data();
        }
        referenceResample (channels, channels, 4, n, n / 8);
        referenceResample (channels + 4, channels + 4, 2, n, n / 16);

        bool same = true;
        // All n samples of lanes 0 to 5 are compared, including those behind the outputs; lanes 6
        // and 7 only hold the shifted copy.
        for (size_t j = 0; j < n && same; ++j)
            for (size_t l = 0; l < 6; ++l)
                same = same && std::memcmp (&lanes[j * stride + l], &expected[l][j], sizeof (float)) == 0;
        if (!same)
            wrongLengths.push_back (count);
    }
    EXPECT_EQ (wrongLengths, std::vector<int>()) << "block lengths whose outputs differ";
}

// Range leaves out its upper end, so the parameters are 0 to 31, one for each starting length from
// 1 to 32.
INSTANTIATE_TEST_SUITE_P (BlockLengths, ResamplerLanesAtEveryLength,
                          testing::Range (0, ResamplerLanesAtEveryLength::shards));
