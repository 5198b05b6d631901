/*
 * Holds an in-place Hartley transform and, built on it, the tracker's whole processing step. The
 * frame is transformed with zero padding, turned into a power spectrum and transformed again to
 * give the autocorrelation, which is then normalised and searched for its best weighted peak. Each
 * sample is stored only after that, while the work buffer is read out at the same ring position.
 * Results are compared by their bits, so the order of operations and each float or double step are
 * part of the contract. The transform's tables are shared by all calls, so only one thread may use
 * it at a time.
 */
#pragma once

// Plain transcriptions of the analysis routines, kept beside the tests as the reference that
// the library's faster code must match bit for bit.

#include "dsp/PitchTracker.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// The transform written with one pair of working tables for the whole process, step by step,
// to show that keeping them per call changes no bit.
namespace sharedTables
{
inline float cosTable[20], sinTable[20], halfSecTable[20];
inline float cosWork[20], sinWork[20];
inline bool ready = false;

inline void setUp()
{
    for (int i = 0; i < 20; ++i)
    {
        // Entry i stands for the angle pi / 2^(i+1): 90, 45, 22.5 degrees and so on. The cosine of
        // entry 0 is set to 0 by hand, since std::cos of a rounded pi / 2 is not quite 0. Entry 2
        // of halfSecTable is 1 / (2 cos 22.5°), about 0.541.
        const double angle = M_PI / std::pow (2.0, i + 1);
        cosTable[i] = (i >= 1 && i <= 15) ? float (std::cos (angle)) : 0.0f;
        sinTable[i] = (i <= 15) ? float (std::sin (angle)) : 0.0f;
        halfSecTable[i] = (i >= 2 && i <= 15) ? float (1.0 / (2.0 * std::cos (angle))) : 0.0f;
    }
    std::memcpy (cosWork, cosTable, sizeof (cosWork));
    std::memcpy (sinWork, sinTable, sizeof (sinWork));
    ready = true;
}

inline float r2 (float x)
{
    // Multiplies in double and rounds once; a float constant could change the last bit.
    return float (double (x) * 1.4142135623730951);
}

// n must be a power of two and at least 4, since the smallest first pass touches d[0] to d[3]. The
// result is not scaled.
inline void transform (float* d, int n)
{
    if (!ready)
        setUp();
    if (n <= 0)
        return;
    int r = 0;
    for (int m = 1; m < n; ++m)
    {
        // Adds 1 to r from the top bit down, so r is always m with its bits reversed. For n = 8 it
        // runs 4, 2, 6, 1, 5, 3, 7, and m > r swaps each pair once: 4 with 1, 6 with 3.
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
    // The later passes each multiply the block size by 4, so an odd power must start with blocks
    // of 8. For n = 128, p is 7: blocks of 8, then 32, then 128.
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
        // The previous pass has moved these entries to other angles. Resetting them before each
        // pass also means that nothing carries over from one call to the next.
        for (int i = 2; i <= k; ++i)
            cosWork[i] = cosTable[i], sinWork[i] = sinTable[i];
        unsigned lambda = 0;
        for (int j = 1; j < kx; ++j)
        {
            ++lambda;
            int z = 0;
            while (((lambda >> z) & 1u) == 0)
                ++z;
            // Picks the entry that now holds j times the basic angle. With k = 3 that angle is
            // 11.25 degrees, and j = 1, 2, 3 use entries 3, 2, 3.
            const int i = k - z;
            const float s1 = sinWork[i], c1 = cosWork[i];
            int zp = k - i + 2;
            while (((lambda >> zp) & 1u) != 0)
                ++zp;
            const int h = k - zp;
            // Moves the entry just used to the midpoint of two known angles, by sin((a+b)/2) =
            // (sin a + sin b) / (2 cos((a-b)/2)). With k = 3, entry 3 goes from 11.25 to (22.5 +
            // 45) / 2 = 33.75 degrees, ready for j = 3.
            sinWork[i] = halfSecTable[i] * (sinWork[i - 1] + sinWork[h]);
            cosWork[i] = halfSecTable[i] * (cosWork[i - 1] + cosWork[h]);
            // Cosine and sine of the doubled angle.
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

// The tracker's analysis and sample storage, step by step on the record's own buffers.
inline void referenceTrackerProcess (PitchTracker* t, const float* in, float* out, int n)
{
    const int hop = t->frameSize / t->overlap;
    // The mask works as a remainder only while the hop is a power of two.
    if ((t->writeIndex & (hop - 1)) == 0)
    {
        // A lambda, so that its early returns end the analysis alone and the samples below are
        // still stored.
        [&]
        {
            const int N = t->frameSize, M = 2 * N;
            const int L = int (float (N) * 0.85f);
            float* w = t->workBuffer;
            // The write index points at the oldest sample, so x (0) is the oldest and x (N - 1)
            // the newest.
            auto x = [&] (int i) { return t->inputRing[(t->writeIndex + i) & (N - 1)]; };
            const float s = 1.0f / sqrtf (128.0f);
            for (int i = 0; i < N; ++i)
                w[i] = x (i) * s;
            // The zeros keep products of samples lag apart from wrapping round the end of the
            // frame.
            for (int i = N; i < M; ++i)
                w[i] = 0.0f;
            sharedTables::transform (w, M);
            for (int j = 1; j < N; ++j)
            {
                const float a = w[j], b = w[M - j];
                w[M - j] = (a - b) * 0.5f;
                w[j] = (a + b) * 0.5f;
            }
            w[0] = w[0] * w[0];
            w[N] = w[N] * w[N];
            for (int j = 1; j < N; ++j)
            {
                // Gives the power of bin j; the mirrored upper half is restored below, before the
                // second transform.
                w[j] = w[j] * w[j] + w[M - j] * w[M - j];
                w[M - j] = 0.0f;
            }
            // Must be copied here, because the second transform overwrites the buffer. Bin b
            // belongs to a period of 128 / b samples.
            for (int j = 0; j < 32; ++j)
                t->powerSpectrum[j] = w[j];
            for (int j = 1; j < N; ++j)
            {
                const float a = w[j], b = w[M - j];
                w[M - j] = a - b;
                w[j] = a + b;
            }
            sharedTables::transform (w, M);

            // The sum of the squared samples, thanks to the 1 / sqrt(128) scaling.
            const float r0 = w[0];
            w[0] = 1.0f;
            const float q = float (double (t->rmsFloor) / std::sqrt (1.0 / double (N)));
            // Equals N * rmsFloor², the energy of a frame at that level: 0.1 gives 0.64. Quieter
            // frames are divided by this instead of their own energy, which lowers their peaks.
            const float f = q * q;
            const float E = f > r0 ? f : r0;
            double m = 2.0 * double (E);
            for (int lag = 1; lag <= L - 1; ++lag)
            {
                // Drops the samples that have no partner at this lag. For 64 ones, m falls from
                // 128 to 108 at lag 10, and half of it, 54, equals the sum of the 54 products,
                // giving 1.
                m -= double (x (lag - 1) * x (lag - 1) + x (N - lag) * x (N - lag));
                w[lag] = w[lag] / (float (m) * 0.5f);
            }
            for (int lag = L; lag < N; ++lag)
                w[lag] = 0.0f;

            int t0 = 0;
            // Skips the slope down from lag 0, which would otherwise count as the best match.
            // Silence gives 0 / 0 here, and as NaN is not below 0, nothing is found.
            for (int lag = 1; lag <= L - 1 && t0 == 0; ++lag)
                if (w[lag] < 0.0f)
                    t0 = lag;
            if (t0 == 0 || t0 >= L - 1)
            {
                t->peakLag = 0;
                return;
            }
            float best = 0.0f;
            int bestLag = 0;
            for (int lag = t0; lag <= L - 2; ++lag)
            {
                // On a flat top the last lag is taken. The strict right-hand test also keeps den
                // above 0.
                if (w[lag] >= w[lag - 1] && w[lag] > w[lag + 1])
                {
                    const float d = w[lag + 1] - w[lag - 1];
                    const float den = ((w[lag] + w[lag]) - w[lag - 1]) - w[lag + 1];
                    const float score = ((d * 0.125f * d) / den + w[lag]) * t->lagWeights[lag];
                    if (score > best)
                    {
                        best = score;
                        bestLag = lag;
                    }
                }
            }
            t->peakLag = bestLag;
            if (bestLag == 0)
                return;
            const int k = bestLag;
            const float d = w[k + 1] - w[k - 1];
            const float den = ((w[k] + w[k]) - w[k - 1]) - w[k + 1];
            float P = ((w[k + 1] - w[k - 1]) * 0.5f) / den + float (k);
            // For short periods one lag is a coarse step, so bins 16 to 32 are the finer scale.
            if (P < 8.0f && P >= 4.0f)
            {
                float* S = t->powerSpectrum;
                const double c = double (128.0f / P);
                int lo = int (0.8 * c + 0.5), hi = int (1.25 * c + 0.5);
                if (lo < 2)
                    lo = 1;
                // Keeps S[b + 1] inside the 32 stored bins. A period of 4.74 gives 22 to 34, cut
                // to 31, so bins 22 to 30 are tried.
                if (hi > 31)
                    hi = 31;
                float top = 0.0f;
                int bin = -1;
                for (int b = lo; b < hi; ++b)
                    if (S[b] >= S[b - 1] && S[b] > S[b + 1] && S[b] > top)
                    {
                        top = S[b];
                        bin = b;
                    }
                if (bin >= 0)
                {
                    const float a1 = sqrtf (S[bin - 1]), a2 = sqrtf (S[bin]), a3 = sqrtf (S[bin + 1]);
                    const float delta = ((a3 - a1) * 0.5f) / (((a2 + a2) - a1) - a3);
                    // With bin 27 and delta 0.18 the period is 128 / 27.18, about 4.71.
                    P = 128.0f / (float (bin) + delta);
                }
            }
            t->period = P;
            // Always the height of the lag peak, even when the spectrum has replaced the period.
            t->coherence = ((0.125f * d) * d) / den + w[k];
        }();
    }
    for (int i = 0; i < n; ++i)
    {
        // Reads in[i] before out[i] is written, so both may be the same buffer.
        t->inputRing[t->writeIndex] = in[i];
        out[i] = t->workBuffer[t->writeIndex];
        t->writeIndex = (t->writeIndex + 1) & 63;
    }
}
