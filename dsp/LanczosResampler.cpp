/*
 * Resamples by summing source samples under a Lanczos window, either computing each weight on the
 * spot or reading it from a table built once per pair of lengths. LanczosWeightCache hands out the
 * tables, and the other routines walk them for one channel, for four interleaved lanes, or for two
 * outputs at a time in paired lanes. All variants perform the same float operations in the same
 * tap order, so a change to the arithmetic of one has to be made in the others to keep their
 * results equal. The in-place variants also rely on outputs being finished in ascending order,
 * except where a group neither reads nor disturbs its own positions.
 */
#include "dsp/LanczosResampler.h"

#include "dsp/FloatLanes.h"

#include <algorithm>
#include <cmath>

namespace
{
// Relates output positions to source positions and sets the kernel's reach. Going from 100 to 50
// samples gives scale = 0.5, k = 0.5 and halfWidth = 6; going from 50 to 100 gives scale = 2, k =
// 1 and halfWidth = 3. The fields initialise in declaration order, which matters because k is
// computed from scale and halfWidth from k.
struct Kernel
{
    float scale;
    float k; // compression of the kernel when the rate is reduced
    float halfWidth;

    Kernel (uint64_t srcLen, uint64_t dstLen)
        : scale (float (dstLen) / float (srcLen))
        , k (scale < 1.0f ? scale : 1.0f)
        , halfWidth (3.0f / k)
    {
    }

    // Sample i has its middle at i + 0.5, so output 10 at scale 0.5 is centred at 10.5 / 0.5 = 21
    // in source units.
    float centre (uint64_t i) const { return (float (i) + 0.5f) / scale; }
};

// First source index of the window. The clamp must precede the conversion, because converting a
// negative float such as -4.5 to uint64_t is undefined. With c = 21 and halfWidth = 6 the value
// 15.5 is cut to 15.
inline uint64_t windowLeft (float c, float halfWidth)
{
    return uint64_t (std::max (0.0f, (c - halfWidth) + 0.5f));
}

// One past the window's last source index, clamped to the source length. With c = 21 and halfWidth
// = 6 the value 27.5 is cut to 27, which makes 12 taps, 15 to 26.
inline uint64_t windowRight (float c, float halfWidth, uint64_t srcLen)
{
    return uint64_t (std::min (float (srcLen), (halfWidth + c) + 0.5f));
}

// Computes 3 * sin (pi * a) * sin (pi * a / 3) / (pi * a)^2 for a inside the three lobes. At a =
// 1.5 this is -3 / 22.2, about -0.135.
inline float lanczosWeight (float a)
{
    // The formula would be 0 / 0 here; 1 is its limit.
    if (a == 0.0f)
        return 1.0f;
    if (a <= -3.0f || a >= 3.0f)
        return 0.0f;
    const float t = float (3.141592653589793 * double (a));
    return (sinf (t / 3.0f) * (sinf (t) * 3.0f)) / (t * t);
}

// A sum of 0, as an empty window leaves, cannot be a divisor, and dividing by 1 would change
// nothing.
inline bool dividesBySum (float sum)
{
    return sum != 0.0f && sum != 1.0f;
}
} // namespace

void lanczosResample (const float* src, uint64_t srcLen, float* dst, uint64_t dstLen)
{
    const Kernel kernel (srcLen, dstLen);

    for (uint64_t i = 0; i < dstLen; ++i)
    {
        const float c = kernel.centre (i);
        const uint64_t left = windowLeft (c, kernel.halfWidth);
        const uint64_t right = windowRight (c, kernel.halfWidth, srcLen);

        // An empty window leaves this 0 as the output, which is also what happens for every output
        // when srcLen is 0.
        dst[i] = 0.0f;
        if (left >= right)
            continue;

        // Distance from the centre to the middle of the first tap: 15 - 21 + 0.5 = -5.5 in the
        // example above, which k = 0.5 turns into -2.75 for the kernel.
        float x = (float (left) - c) + 0.5f;
        float acc = 0.0f;
        float sum = 0.0f;
        for (uint64_t j = left; j < right; ++j)
        {
            const float w = lanczosWeight (kernel.k * x);
            sum = sum + w;
            acc = acc + w * src[j];
            // Storing the partial sum after each tap has an effect when src and dst are one
            // buffer: the tap with j equal to i then reads it back.
            dst[i] = acc;
            x = x + 1.0f;
        }

        if (dividesBySum (sum))
            dst[i] = acc / sum;
    }
}

// Runs the same window and weight steps as lanczosResample, including the repeated x + 1.0f, so
// the stored floats match those computed there. Clearing the vectors keeps their capacity for the
// next build.
void LanczosWeights::build (uint64_t newSrcLen, uint64_t newDstLen)
{
    srcLen = newSrcLen;
    dstLen = newDstLen;
    firstTap.clear();
    tapCount.clear();
    weightBase.clear();
    weights.clear();
    weightSums.clear();

    const Kernel kernel (srcLen, dstLen);

    for (uint64_t i = 0; i < dstLen; ++i)
    {
        const float c = kernel.centre (i);
        const uint64_t left = windowLeft (c, kernel.halfWidth);
        const uint64_t right = windowRight (c, kernel.halfWidth, srcLen);

        firstTap.push_back (left);
        // Taken before this output's weights are appended, so it is the index of the first of
        // them.
        weightBase.push_back (weights.size());

        float x = (float (left) - c) + 0.5f;
        float sum = 0.0f;
        uint32_t taps = 0;
        for (uint64_t j = left; j < right; ++j)
        {
            const float w = lanczosWeight (kernel.k * x);
            sum = sum + w;
            weights.push_back (w);
            x = x + 1.0f;
            ++taps;
        }
        tapCount.push_back (taps);
        weightSums.push_back (sum);
    }

    // Expanded after all weights are known: tap t of output i starts at (weightBase[i] + t) * 4,
    // so one four-lane load gives every lane the same weight.
    broadcastWeights.clear();
    for (float w : weights)
        for (int l = 0; l < FloatLanes4::size; ++l)
            broadcastWeights.push_back (w);

    // Output i's weight twice, then output i + 1's twice, where both have as many taps.
    pairWeights.assign (broadcastWeights.size(), 0.0f);
    // Every i gets an entry, not only the even ones, because pairing may start at any output.
    // Entries with unequal tap counts stay 0 and are not read, as lanczosResampleLanePairs checks
    // the counts first. Writing i + 1 < dstLen avoids the unsigned wrap of dstLen - 1 at 0.
    for (uint64_t i = 0; i + 1 < dstLen; ++i)
        if (tapCount[i] == tapCount[i + 1])
            for (uint32_t t = 0; t < tapCount[i]; ++t)
            {
                float* v = pairWeights.data() + (weightBase[i] + t) * FloatLanes4::size;
                v[0] = v[1] = weights[weightBase[i] + t];
                v[2] = v[3] = weights[weightBase[i + 1] + t];
            }
}

namespace
{
// Output i of the cached path, one tap after the other as the plain loop runs them.
inline float resampleOne (const LanczosWeights& lw, const float* src, uint64_t i, bool inPlace)
{
    const uint64_t left = lw.firstTap[i];
    const uint32_t taps = lw.tapCount[i];
    const float* w = lw.weights.data() + lw.weightBase[i];
    float acc = 0.0f;

    if (inPlace && left <= i && i < left + taps)
    {
        // The tap at i reads this output's own running sum, as the plain loop's writes
        // to dst[i] after each tap make it do.
        const uint64_t own = i - left;
        for (uint64_t t = 0; t < own; ++t)
            acc = acc + w[t] * src[left + t];
        acc = acc + w[own] * acc;
        for (uint64_t t = own + 1; t < taps; ++t)
            acc = acc + w[t] * src[left + t];
    }
    else
    {
        for (uint32_t t = 0; t < taps; ++t)
            acc = acc + w[t] * src[left + t];
    }

    const float sum = lw.weightSums[i];
    return dividesBySum (sum) ? acc / sum : acc;
}

// Outputs computed at the same time by lanczosResampleInPlace where they do not depend on
// each other; each is still one chain of additions in tap order.
constexpr uint64_t outputsInFlight = 4;
} // namespace

void lanczosResampleWithWeights (const LanczosWeights& lw, const float* src, float* dst)
{
    // Only equal pointers select the in-place handling of the tap at i. Taps below i need no
    // special case, since they find the finished outputs in the shared buffer.
    const bool inPlace = src == dst;
    for (uint64_t i = 0; i < lw.dstLen; ++i)
        dst[i] = resampleOne (lw, src, i, inPlace);
}

namespace
{
// One output of lanczosResampleLanes, as the plain loop computes it in place: taps below the
// output read final outputs, a tap at the output reads its running sum, taps above the input.
void resampleSingleLanes (const LanczosWeights& lw, float* b, size_t stride, uint64_t i, int storedLanes)
{
    constexpr size_t width = FloatLanes4::size;
    const uint64_t left = lw.firstTap[i];
    const uint32_t count = lw.tapCount[i];
    const float* w = lw.broadcastWeights.data() + lw.weightBase[i] * width;
    auto acc = FloatLanes4::zero();
    for (uint32_t t = 0; t < count; ++t)
    {
        const uint64_t j = left + t;
        // The position's own lanes still hold input at this moment, so the running sum has to come
        // from acc and not from memory.
        const auto x = j == i ? acc : FloatLanes4::load (b + j * stride);
        acc = acc + FloatLanes4::load (w + t * width) * x;
    }
    const float sum = lw.weightSums[i];
    if (dividesBySum (sum))
        acc = acc / FloatLanes4::broadcast (sum);
    // All four lanes were computed, but lanes from storedLanes on must keep what they hold.
    acc.store (b + i * stride, storedLanes);
}
} // namespace

void lanczosResampleLanes (const LanczosWeights& lw, float* lanes, size_t stride, int storedLanes)
{
    constexpr size_t width = FloatLanes4::size;
    float* const b = lanes;
    const float* const weights = lw.broadcastWeights.data();

    // Shared last step of the grouped outputs: the same division rule as the scalar path, then a
    // store limited to storedLanes.
    auto finish = [&] (uint64_t i, FloatLanes4 acc)
    {
        const float sum = lw.weightSums[i];
        if (dividesBySum (sum))
            acc = acc / FloatLanes4::broadcast (sum);
        acc.store (b + i * stride, storedLanes);
    };

    // b is worked on in place exactly as each channel would be: taps below the output read
    // final outputs, a tap at the output reads its running sum, taps above read the input.
    uint64_t i = 0;
    while (i < lw.dstLen)
    {
        const uint64_t last = i + outputsInFlight - 1;
        // Window starts do not decrease with i, so checking the first output covers all four.
        // Going from 100 to 50 samples, output 8 starts at tap 11, which is not above last = 11,
        // so it runs alone; output 9 starts at 13, above last = 12, and opens a group.
        if (last < lw.dstLen && lw.firstTap[i] > last)
        {
            // None of these outputs reads a position that one of them writes.
            const float* w[outputsInFlight];
            const float* x[outputsInFlight];
            uint32_t taps[outputsInFlight];
            FloatLanes4 acc[outputsInFlight];
            // Taps up to the shortest count run interleaved across the four sums; windows can
            // differ in length, so the remainder is finished per output below.
            uint32_t common = lw.tapCount[i];
            for (uint64_t o = 0; o < outputsInFlight; ++o)
            {
                w[o] = weights + lw.weightBase[i + o] * width;
                x[o] = b + lw.firstTap[i + o] * stride;
                taps[o] = lw.tapCount[i + o];
                acc[o] = FloatLanes4::zero();
                common = std::min (common, taps[o]);
            }
            for (uint32_t t = 0; t < common; ++t)
                for (uint64_t o = 0; o < outputsInFlight; ++o)
                    acc[o] =
                        acc[o] + FloatLanes4::load (w[o] + t * width) * FloatLanes4::load (x[o] + t * stride);
            for (uint64_t o = 0; o < outputsInFlight; ++o)
            {
                // Continues each sum from where the shared part stopped, which keeps its additions
                // in tap order.
                for (uint32_t t = common; t < taps[o]; ++t)
                    acc[o] =
                        acc[o] + FloatLanes4::load (w[o] + t * width) * FloatLanes4::load (x[o] + t * stride);
                finish (i + o, acc[o]);
            }
            i += outputsInFlight;
            continue;
        }

        resampleSingleLanes (lw, b, stride, i, storedLanes);
        ++i;
    }
}

void lanczosResampleLanePairs (const LanczosWeights& lw, float* lanes, size_t stride, uint64_t shift)
{
    constexpr size_t width = FloatLanes4::size;
    constexpr uint64_t pairsInFlight = 4;
    float* const b = lanes;

    uint64_t i = 0;
    while (i < lw.dstLen)
    {
        // Lanes 2 and 3 at position p hold the input at p + shift, so output i + 1 runs in them
        // beside output i whenever its window is output i's moved by shift.
        const uint64_t last = i + 2 * pairsInFlight - 1;
        // All eight outputs must be written below the first tap read. Lanes 2 and 3 are never
        // updated with outputs, so they can only stand in for positions that still hold input.
        bool paired = last < lw.dstLen && lw.firstTap[i] > last;
        for (uint64_t q = 0; q < pairsInFlight && paired; ++q)
        {
            const uint64_t a = i + 2 * q;
            // Each pair needs equal tap counts and starts exactly shift apart. From 100 to 50
            // samples, outputs 13 and 14 start at 21 and 23 with 12 taps each, so shift = 2 fits.
            paired = lw.tapCount[a] == lw.tapCount[a + 1] && lw.firstTap[a + 1] == lw.firstTap[a] + shift;
        }
        // Falls back to one output from lanes 0 and 1, then tries again at the next index, so a
        // pair can begin at an odd output.
        if (!paired)
        {
            resampleSingleLanes (lw, b, stride, i, 2);
            ++i;
            continue;
        }

        const float* w[pairsInFlight];
        const float* x[pairsInFlight];
        uint32_t taps[pairsInFlight];
        FloatLanes4 acc[pairsInFlight];
        uint32_t common = lw.tapCount[i];
        for (uint64_t q = 0; q < pairsInFlight; ++q)
        {
            const uint64_t a = i + 2 * q;
            // Indexed by the pair's first output: these weights hold its tap in lanes 0 and 1 and
            // the next output's tap in lanes 2 and 3.
            w[q] = lw.pairWeights.data() + lw.weightBase[a] * width;
            x[q] = b + lw.firstTap[a] * stride;
            taps[q] = lw.tapCount[a];
            acc[q] = FloatLanes4::zero();
            common = std::min (common, taps[q]);
        }
        for (uint32_t t = 0; t < common; ++t)
            for (uint64_t q = 0; q < pairsInFlight; ++q)
                acc[q] =
                    acc[q] + FloatLanes4::load (w[q] + t * width) * FloatLanes4::load (x[q] + t * stride);
        for (uint64_t q = 0; q < pairsInFlight; ++q)
        {
            for (uint32_t t = common; t < taps[q]; ++t)
                acc[q] =
                    acc[q] + FloatLanes4::load (w[q] + t * width) * FloatLanes4::load (x[q] + t * stride);

            alignas (16) float v[width];
            acc[q].store (v);
            // v is output a for both channels, then output a + 1 for both. The two outputs have
            // their own weight sums, so they are divided separately, and both go to lanes 0 and 1
            // at their own positions.
            for (uint64_t o = 0; o < 2; ++o)
            {
                const uint64_t out = i + 2 * q + o;
                const float sum = lw.weightSums[out];
                for (uint64_t l = 0; l < 2; ++l)
                {
                    const float value = v[2 * o + l];
                    b[out * stride + l] = dividesBySum (sum) ? value / sum : value;
                }
            }
        }
        i += 2 * pairsInFlight;
    }
}

// numChannels must be at most 4, because the copy back takes lane l from groups of four floats.
// Each channel needs room for the larger of srcLen and dstLen.
void lanczosResampleInPlace (LanczosWeights& lw, float* const* channels, int numChannels)
{
    constexpr int width = FloatLanes4::size;
    const uint64_t srcLen = lw.srcLen;
    const size_t needed = size_t (std::max (srcLen, lw.dstLen)) * width;
    // Grows only, so shorter blocks reuse the storage.
    if (lw.interleaved.size() < needed)
        lw.interleaved.resize (needed);
    float* const b = lw.interleaved.data();

    // Unused lanes are filled with 0 so that stale values from an earlier call do not enter the
    // arithmetic.
    for (uint64_t j = 0; j < srcLen; ++j)
        for (int l = 0; l < width; ++l)
            b[j * width + uint64_t (l)] = l < numChannels ? channels[l][j] : 0.0f;

    lanczosResampleLanes (lw, b, width, width);

    for (int l = 0; l < numChannels; ++l)
        for (uint64_t o = 0; o < lw.dstLen; ++o)
            channels[l][o] = b[o * width + uint64_t (l)];
}

// At least one entry is allowed, since get needs a slot to replace once the cache is full.
LanczosWeightCache::LanczosWeightCache (size_t capacityToUse)
    : capacity (std::max<size_t> (1, capacityToUse))
{
    // Reserving up front keeps the entries from moving as get adds more, so references it returned
    // earlier stay valid.
    entries.reserve (capacity);
}

// Looks for the pair of lengths and otherwise builds it in a new slot or over the least recently
// used one. A returned reference may therefore describe other lengths after a later get: with
// capacity 2, asking for A, B, A, C rebuilds B's slot as C.
LanczosWeights& LanczosWeightCache::get (uint64_t srcLen, uint64_t dstLen)
{
    ++useCounter;
    for (auto& e : entries)
    {
        if (e.srcLen == srcLen && e.dstLen == dstLen)
        {
            e.lastUse = useCounter;
            return e;
        }
    }

    LanczosWeights* slot;
    if (entries.size() < capacity)
    {
        entries.emplace_back();
        slot = &entries.back();
    }
    else
    {
        slot = &*std::min_element (entries.begin(), entries.end(),
                                   [] (const LanczosWeights& a, const LanczosWeights& b)
                                   { return a.lastUse < b.lastUse; });
    }

    slot->build (srcLen, dstLen);
    slot->lastUse = useCounter;
    return *slot;
}
