#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Three-lobe Lanczos resampling of srcLen samples to dstLen samples; src and dst may be the
// same buffer. Each output is divided by the sum of the weights that produced it.
void lanczosResample (const float* src, uint64_t srcLen, float* dst, uint64_t dstLen);

// The tap windows and weights of one (srcLen, dstLen) pair. They depend only on the lengths,
// so computing them once saves the two sine evaluations per tap on every block.
struct LanczosWeights
{
    uint64_t srcLen = 0;
    uint64_t dstLen = 0;
    std::vector<uint64_t> firstTap;   // per output
    std::vector<uint32_t> tapCount;   // per output
    std::vector<uint64_t> weightBase; // per output, index of its first weight
    std::vector<float> weights;
    std::vector<float> weightSums; // per output; 0 or 1 means the sum is left undivided

    std::vector<float> broadcastWeights; // each weight four times, one for each lane
    std::vector<float> pairWeights;      // see lanczosResampleLanePairs

    // Working copy for lanczosResampleInPlace: the channels interleaved, four floats a sample.
    std::vector<float> interleaved;

    uint64_t lastUse = 0;

    void build (uint64_t newSrcLen, uint64_t newDstLen);
};

// Same result, bit for bit, as lanczosResample with the lengths the weights were built for.
void lanczosResampleWithWeights (const LanczosWeights& weights, const float* src, float* dst);

// Resamples up to four channels of srcLen samples in place, each exactly as
// lanczosResample (channel, srcLen, channel, dstLen) would. The channels run side by side in
// lanes. Uses the weights' working copy, so one set must not serve two calls at once.
void lanczosResampleInPlace (LanczosWeights& weights, float* const* channels, int numChannels);

// The same on channels already interleaved: sample j of the group's lane l is at
// lanes[j * stride + l], l = 0 .. 3. All four lanes are computed, and the first storedLanes
// (1 to 4) of each output are written, so lanes beyond them may belong to someone else.
void lanczosResampleLanes (const LanczosWeights& weights, float* lanes, size_t stride, int storedLanes);

// Two interleaved channels in lanes 0 and 1, with lanes 2 and 3 holding the same channels
// shift samples later (lanes[j * stride + 2 + l] = channel l at j + shift, where that exists).
// Outputs are written to lanes 0 and 1 only; the result equals lanczosResampleLanes.
void lanczosResampleLanePairs (const LanczosWeights& weights, float* lanes, size_t stride, uint64_t shift);

// A few weight sets, keyed by their lengths. Storage is reused, so after the block lengths in
// use have been seen once nothing is allocated.
class LanczosWeightCache
{
public:
    explicit LanczosWeightCache (size_t capacity = 8);

    LanczosWeights& get (uint64_t srcLen, uint64_t dstLen);

    size_t size() const { return entries.size(); }

private:
    std::vector<LanczosWeights> entries;
    size_t capacity;
    uint64_t useCounter = 0;
};
