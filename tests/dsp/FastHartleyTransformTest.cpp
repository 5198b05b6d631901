#include "dsp/FastHartleyTransform.h"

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

// The transform written with one pair of working tables for the whole process, step by step,
// to show that keeping them per call changes no bit.
namespace sharedTables
{
float cosTable[20], sinTable[20], halfSecTable[20];
float cosWork[20], sinWork[20];
bool ready = false;

void setUp()
{
    for (int i = 0; i < 20; ++i)
    {
        const double angle = M_PI / std::pow (2.0, i + 1);
        cosTable[i] = (i >= 1 && i <= 15) ? float (std::cos (angle)) : 0.0f;
        sinTable[i] = (i <= 15) ? float (std::sin (angle)) : 0.0f;
        halfSecTable[i] = (i >= 2 && i <= 15) ? float (1.0 / (2.0 * std::cos (angle))) : 0.0f;
    }
    std::memcpy (cosWork, cosTable, sizeof (cosWork));
    std::memcpy (sinWork, sinTable, sizeof (sinWork));
    ready = true;
}

float r2 (float x)
{
    return float (double (x) * 1.4142135623730951);
}

void transform (float* d, int n)
{
    if (!ready)
        setUp();
    if (n <= 0)
        return;
    int r = 0;
    for (int m = 1; m < n; ++m)
    {
        int b = n / 2;
        while (true)
        {
            r ^= b;
            if ((r & b) != 0)
                break;
            b /= 2;
        }
        if (m > r)
            std::swap (d[m], d[r]);
    }
    int p = 0;
    while ((1 << p) < n)
        ++p;
    if (p % 2 == 0)
        for (int i = 0; i < n; i += 4)
        {
            float* x = d + i;
            float f1 = x[0] - x[1], f0 = x[0] + x[1], f3 = x[2] - x[3], f2 = x[2] + x[3];
            x[2] = f0 - f2, x[0] = f0 + f2, x[3] = f1 - f3, x[1] = f1 + f3;
        }
    else
        for (int i = 0; i < n; i += 8)
        {
            float* x = d + i;
            float D1 = x[0] - x[1], S1 = x[0] + x[1], D2 = x[2] - x[3], S2 = x[2] + x[3];
            float D3 = x[4] - x[5], S3 = x[4] + x[5], D4 = x[6] - x[7], S4 = x[6] + x[7];
            float f1 = S1 - S2, f0 = S1 + S2, g1 = D1 - D2, g0 = D1 + D2, f3 = S3 - S4, f2 = S3 + S4;
            float g3 = r2 (D4), g2 = r2 (D3);
            x[4] = f0 - f2, x[0] = f0 + f2, x[6] = f1 - f3, x[2] = f1 + f3;
            x[5] = g0 - g2, x[1] = g0 + g2, x[7] = g1 - g3, x[3] = g1 + g3;
        }
    if (n < 16)
        return;
    int k = p % 2;
    int k4;
    do
    {
        k += 2;
        const int k1 = 1 << k, k2 = 2 * k1, k3 = 3 * k1, kx = k1 / 2;
        k4 = 4 * k1;
        for (int f = 0; f < n; f += k4)
        {
            const int g = f + kx;
            float F1 = d[f] - d[f + k1], F0 = d[f] + d[f + k1], F3 = d[f + k2] - d[f + k3],
                  F2 = d[f + k2] + d[f + k3];
            d[f + k2] = F0 - F2, d[f] = F0 + F2, d[f + k3] = F1 - F3, d[f + k1] = F1 + F3;
            float G1 = d[g] - d[g + k1], G0 = d[g] + d[g + k1], G3 = r2 (d[g + k3]), G2 = r2 (d[g + k2]);
            d[g + k2] = G0 - G2, d[g] = G0 + G2, d[g + k3] = G1 - G3, d[g + k1] = G1 + G3;
        }
        for (int i = 2; i <= k; ++i)
            cosWork[i] = cosTable[i], sinWork[i] = sinTable[i];
        unsigned lambda = 0;
        for (int j = 1; j < kx; ++j)
        {
            ++lambda;
            int z = 0;
            while (((lambda >> z) & 1u) == 0)
                ++z;
            const int i = k - z;
            const float s1 = sinWork[i], c1 = cosWork[i];
            int zp = k - i + 2;
            while (((lambda >> zp) & 1u) != 0)
                ++zp;
            const int h = k - zp;
            sinWork[i] = halfSecTable[i] * (sinWork[i - 1] + sinWork[h]);
            cosWork[i] = halfSecTable[i] * (cosWork[i - 1] + cosWork[h]);
            const float c2 = c1 * c1 - s1 * s1, s2 = 2 * (c1 * s1);
            for (int B = 0; B < n; B += k4)
            {
                const int f = B + j, g = B + k1 - j;
                float b = s2 * d[f + k1] - c2 * d[g + k1], a = c2 * d[f + k1] + s2 * d[g + k1];
                float F1 = d[f] - a, F0 = d[f] + a, G1 = d[g] - b, G0 = d[g] + b;
                b = s2 * d[f + k3] - c2 * d[g + k3], a = c2 * d[f + k3] + s2 * d[g + k3];
                float F3 = d[f + k2] - a, F2 = d[f + k2] + a, G3 = d[g + k2] - b, G2 = d[g + k2] + b;
                b = s1 * F2 - c1 * G3, a = c1 * F2 + s1 * G3;
                d[f + k2] = F0 - a, d[f] = F0 + a, d[g + k3] = G1 - b, d[g + k1] = G1 + b;
                b = c1 * G2 - s1 * F3, a = s1 * G2 + c1 * F3;
                d[g + k2] = G0 - a, d[g] = G0 + a, d[f + k3] = F1 - b, d[f + k1] = F1 + b;
            }
        }
    } while (k4 < n);
}
} // namespace sharedTables
} // namespace

TEST (FastHartleyTransform, ImpulsesForEverySize)
{
    for (int n = 4; n <= 131072; n *= 2)
    {
        std::vector<float> at0 (size_t (n), 0.0f), at1 (size_t (n), 0.0f);
        at0[0] = 1.0f;
        at1[1] = 1.0f;
        fastHartleyTransform (at0.data(), n);
        fastHartleyTransform (at1.data(), n);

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
