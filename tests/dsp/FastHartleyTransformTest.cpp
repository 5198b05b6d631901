/*
 * Holds an in-place Hartley transform to four kinds of evidence: known impulse responses, a direct
 * sum in double, its own inverse property, and a second implementation compared bit for bit. The
 * transform overwrites its buffer, so each comparison takes its copy or expected values before the
 * call. Seeded random inputs keep a failure repeatable.
 */
#include "dsp/FastHartleyTransform.h"

#include "ReferenceTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace
{
std::vector<double> directHartley (const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<double> h (n, 0.0);
    for (size_t k = 0; k < n; ++k)
        for (size_t m = 0; m < n; ++m)
        {
            // Reducing k * m modulo n keeps the angle within one turn without changing the sum, so
            // large products lose no precision: for n = 8, k = 3, m = 5 the product 15 becomes 7,
            // seven eighths of a turn.
            const double angle = 2.0 * M_PI * double ((k * m) % n) / double (n);
            h[k] += double (x[m]) * (std::cos (angle) + std::sin (angle));
        }
    return h;
}

std::vector<float> randomVector (size_t n, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (n);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

} // namespace

TEST (FastHartleyTransform, ImpulsesForEverySize)
{
    for (int n = 4; n <= 131072; n *= 2)
    {
        std::vector<float> at0 (size_t (n), 0.0f), at1 (size_t (n), 0.0f);
        // An impulse at index 0 gives 1 in every bin. At index 1, bin k is cos + sin of k/n of a
        // turn, for n = 4: 1, 1, -1, -1.
        at0[0] = 1.0f;
        at1[1] = 1.0f;
        fastHartleyTransform (at0.data(), n);
        fastHartleyTransform (at1.data(), n);

        // Mismatches are counted so that a broken size reports once, not once per bin.
        int wrong0 = 0, wrong1 = 0;
        for (int k = 0; k < n; ++k)
        {
            if (std::fabs (at0[size_t (k)] - 1.0f) > 1e-6f)
                ++wrong0;
            const double angle = 2.0 * M_PI * double (k) / double (n);
            if (std::fabs (double (at1[size_t (k)]) - (std::cos (angle) + std::sin (angle))) > 2e-5)
                ++wrong1;
        }
        EXPECT_EQ (wrong0, 0) << "n = " << n;
        EXPECT_EQ (wrong1, 0) << "n = " << n;
    }
}

TEST (FastHartleyTransform, MatchesTheDirectSumOnEachPath)
{
    // 4: 4-point pass only; 8: 8-point pass only; 16: 4-point pass and one stage; 32 and 128 more.
    for (int n : { 4, 8, 16, 32, 64, 128, 256 })
    {
        auto x = randomVector (size_t (n), unsigned (n));
        const auto expected = directHartley (x);
        fastHartleyTransform (x.data(), n);
        for (int k = 0; k < n; ++k)
            EXPECT_NEAR (x[size_t (k)], expected[size_t (k)], 1e-5 * n) << "n = " << n << ", k = " << k;
    }
}

TEST (FastHartleyTransform, TwiceGivesNTimesTheInput)
{
    const auto input = randomVector (128, 7);
    auto x = input;
    fastHartleyTransform (x.data(), 128);
    // The transform is unscaled, so a second pass returns the input times n, here 128.
    fastHartleyTransform (x.data(), 128);
    for (size_t i = 0; i < x.size(); ++i)
        EXPECT_NEAR (x[i], 128.0f * input[i], 128.0f * 1e-6f) << i;
}

TEST (FastHartleyTransform, PerCallTablesEqualTheSharedPairBitForBit)
{
    // Interleave sizes so that the shared pair carries state from one call into the next.
    int call = 0;
    for (int n : { 128, 16, 131072, 32, 128, 4, 1024, 128, 8, 512, 2048, 128 })
    {
        // The running counter gives the repeated size 128 a new signal each time, with seeds 100,
        // 104, 107 and 111.
        const auto input = randomVector (size_t (n), unsigned (100 + call++));
        auto ours = input, reference = input;
        fastHartleyTransform (ours.data(), n);
        sharedTables::transform (reference.data(), n);
        EXPECT_EQ (std::memcmp (ours.data(), reference.data(), size_t (n) * sizeof (float)), 0)
            << "n = " << n;
    }
}

TEST (FastHartleyTransform, NonPositiveSizeDoesNothing)
{
    float data[4] = { 1, 2, 3, 4 };
    fastHartleyTransform (data, 0);
    fastHartleyTransform (data, -8);
    EXPECT_EQ (data[0], 1.0f);
    EXPECT_EQ (data[3], 4.0f);
}
