#include "dsp/FastHartleyTransform.h"

#include <cstring>

namespace
{
constexpr int tableSize = 20;

// Angle of entry i is pi / 2^(i + 1), rounded to float.
constexpr float fhtCosTable[tableSize] = { 0.0f,
                                           0.70710678118654752f,
                                           0.92387953251128674f,
                                           0.98078528040323044f,
                                           0.99518472667219688f,
                                           0.99879545620517239f,
                                           0.99969881869620422f,
                                           0.99992470183914454f,
                                           0.99998117528260114f,
                                           0.99999529380957617f,
                                           0.99999882345170190f,
                                           0.99999970586288221f,
                                           0.99999992646571785f,
                                           0.99999998161642929f,
                                           0.99999999540410733f,
                                           0.99999999885102683f,
                                           0.0f,
                                           0.0f,
                                           0.0f,
                                           0.0f };

constexpr float fhtSinTable[tableSize] = { 1.0f,
                                           0.70710678118654752f,
                                           0.38268343236508977f,
                                           0.19509032201612826f,
                                           0.09801714032956060f,
                                           0.04906767432741802f,
                                           0.02454122852291229f,
                                           0.01227153828571993f,
                                           0.00613588464915448f,
                                           0.00306795676296598f,
                                           0.00153398018628477f,
                                           0.00076699031874270f,
                                           0.00038349518757140f,
                                           0.00019174759731070f,
                                           0.00009587379909598f,
                                           0.00004793689960307f,
                                           0.0f,
                                           0.0f,
                                           0.0f,
                                           0.0f };

constexpr float fhtHalfSecantTable[tableSize] = { 0.0f,
                                                  0.0f,
                                                  0.54119610014619698f,
                                                  0.50979557910415917f,
                                                  0.50241928618815571f,
                                                  0.50060299823519630f,
                                                  0.50015063602065098f,
                                                  0.50003765191554772f,
                                                  0.50000941253588775f,
                                                  0.50000235310628608f,
                                                  0.50000058827484810f,
                                                  0.50000014706860635f,
                                                  0.50000003676714192f,
                                                  0.50000000919178507f,
                                                  0.50000000229794624f,
                                                  0.50000000057448656f,
                                                  0.0f,
                                                  0.0f,
                                                  0.0f,
                                                  0.0f };

inline float timesSqrt2 (float x)
{
    return float (double (x) * 1.4142135623730951);
}

inline int trailingZeros (unsigned v)
{
    int z = 0;
    while ((v & 1u) == 0u)
    {
        v >>= 1;
        ++z;
    }
    return z;
}

// Next twiddle of stage k by the half-angle recurrence; the counter runs from 1.
inline void nextTwiddle (unsigned& counter, int k, float* cosWork, float* sinWork, float& c1, float& s1)
{
    ++counter;
    const int i = k - trailingZeros (counter);
    s1 = sinWork[i];
    c1 = cosWork[i];

    int zp = k - i + 2;
    while ((counter >> zp) & 1u)
        ++zp;
    const int h = k - zp;

    sinWork[i] = fhtHalfSecantTable[i] * (sinWork[i - 1] + sinWork[h]);
    cosWork[i] = fhtHalfSecantTable[i] * (cosWork[i - 1] + cosWork[h]);
}
// Twiddles from the recurrence over working tables held by the caller.
struct RecurrenceTwiddles
{
    float cosWork[tableSize];
    float sinWork[tableSize];
    unsigned counter = 0;

    RecurrenceTwiddles()
    {
        std::memcpy (cosWork, fhtCosTable, sizeof (cosWork));
        std::memcpy (sinWork, fhtSinTable, sizeof (sinWork));
    }

    void beginStage (int k)
    {
        for (int i = 2; i <= k; ++i)
        {
            cosWork[i] = fhtCosTable[i];
            sinWork[i] = fhtSinTable[i];
        }
        counter = 0;
    }

    void next (int k, int, float& c1, float& s1) { nextTwiddle (counter, k, cosWork, sinWork, c1, s1); }
};

// The twiddles of a 128-point transform, produced once by the same recurrence: each stage
// re-seeds the working tables, so the sequence never depends on earlier calls.
struct Twiddles128
{
    // Stage k = 3 needs j = 1 .. 3, stage k = 5 needs j = 1 .. 15.
    float c1[2][16];
    float s1[2][16];

    Twiddles128()
    {
        RecurrenceTwiddles recurrence;
        for (int stage = 0; stage < 2; ++stage)
        {
            const int k = 3 + 2 * stage;
            recurrence.beginStage (k);
            for (int j = 1; j < (1 << k) / 2; ++j)
                recurrence.next (k, j, c1[stage][j], s1[stage][j]);
        }
    }

    static const Twiddles128& get()
    {
        static const Twiddles128 twiddles;
        return twiddles;
    }
};

struct TableTwiddles128
{
    const Twiddles128& table = Twiddles128::get();
    int stage = -1;

    void beginStage (int) { ++stage; }
    void next (int, int j, float& c1, float& s1)
    {
        c1 = table.c1[stage][j];
        s1 = table.s1[stage][j];
    }
};

// The bit-reversal permutation of 128 points.
struct BitReversal128
{
    unsigned char index[128] = {};

    constexpr BitReversal128()
    {
        for (int m = 0; m < 128; ++m)
        {
            int r = 0;
            for (int bit = 0; bit < 7; ++bit)
                if (m & (1 << bit))
                    r |= 64 >> bit;
            index[m] = (unsigned char) r;
        }
    }
};

constexpr BitReversal128 bitReversal128;

// FixedN > 0 lets the compiler see the size; otherwise n is taken at run time.
template <int FixedN, typename TwiddleSource>
inline void transform (float* data, int runtimeN, TwiddleSource& twiddles)
{
    const int n = FixedN > 0 ? FixedN : runtimeN;
    float* const d = data;

    // For 128 points the permutation is folded into the first pass, which then reads from a
    // copy; moving values around changes none of them.
    float permuted[FixedN == 128 ? 128 : 1];
    const float* source = d;
    if (FixedN == 128)
    {
        std::memcpy (permuted, d, sizeof (permuted));
        source = permuted;
    }
    auto in = [&] (int m) { return FixedN == 128 ? source[bitReversal128.index[m]] : d[m]; };

    if (FixedN != 128)
    {
        for (int m = 1, r = 0; m < n; ++m)
        {
            int b = n >> 1;
            for (;;)
            {
                r ^= b;
                if (r & b)
                    break;
                b >>= 1;
            }
            if (m > r)
            {
                const float t = d[m];
                d[m] = d[r];
                d[r] = t;
            }
        }
    }

    int p = 0;
    while ((1 << p) < n)
        ++p;

    if ((p & 1) == 0)
    {
        for (int base = 0; base < n; base += 4)
        {
            float* x = d + base;
            const float x0 = in (base), x1 = in (base + 1), x2 = in (base + 2), x3 = in (base + 3);
            const float f1 = x0 - x1;
            const float f0 = x0 + x1;
            const float f3 = x2 - x3;
            const float f2 = x2 + x3;
            x[2] = f0 - f2;
            x[0] = f0 + f2;
            x[3] = f1 - f3;
            x[1] = f1 + f3;
        }
    }
    else
    {
        for (int base = 0; base < n; base += 8)
        {
            float* x = d + base;
            float v[8];
            for (int i = 0; i < 8; ++i)
                v[i] = in (base + i);
            const float d1 = v[0] - v[1];
            const float s1 = v[0] + v[1];
            const float d2 = v[2] - v[3];
            const float s2 = v[2] + v[3];
            const float d3 = v[4] - v[5];
            const float s3 = v[4] + v[5];
            const float d4 = v[6] - v[7];
            const float s4 = v[6] + v[7];
            const float f1 = s1 - s2;
            const float f0 = s1 + s2;
            const float g1 = d1 - d2;
            const float g0 = d1 + d2;
            const float f3 = s3 - s4;
            const float f2 = s3 + s4;
            const float g3 = timesSqrt2 (d4);
            const float g2 = timesSqrt2 (d3);
            x[4] = f0 - f2;
            x[0] = f0 + f2;
            x[6] = f1 - f3;
            x[2] = f1 + f3;
            x[5] = g0 - g2;
            x[1] = g0 + g2;
            x[7] = g1 - g3;
            x[3] = g1 + g3;
        }
    }

    if (n < 16)
        return;

    int k = p & 1;
    int k4;
    do
    {
        k += 2;
        const int k1 = 1 << k;
        const int k2 = k1 << 1;
        const int k3 = k2 + k1;
        k4 = k2 << 1;
        const int kx = k1 >> 1;

        for (int f = 0; f < n; f += k4)
        {
            const int g = f + kx;
            const float F1 = d[f] - d[f + k1];
            const float F0 = d[f] + d[f + k1];
            const float F3 = d[f + k2] - d[f + k3];
            const float F2 = d[f + k2] + d[f + k3];
            d[f + k2] = F0 - F2;
            d[f] = F0 + F2;
            d[f + k3] = F1 - F3;
            d[f + k1] = F1 + F3;
            const float G1 = d[g] - d[g + k1];
            const float G0 = d[g] + d[g + k1];
            const float G3 = timesSqrt2 (d[g + k3]);
            const float G2 = timesSqrt2 (d[g + k2]);
            d[g + k2] = G0 - G2;
            d[g] = G0 + G2;
            d[g + k3] = G1 - G3;
            d[g + k1] = G1 + G3;
        }

        twiddles.beginStage (k);

        for (int j = 1; j < kx; ++j)
        {
            float c1, s1;
            twiddles.next (k, j, c1, s1);
            const float c2 = c1 * c1 - s1 * s1;
            const float s2 = 2.0f * (c1 * s1);

            for (int blockStart = 0; blockStart < n; blockStart += k4)
            {
                const int f = blockStart + j;
                const int g = blockStart + k1 - j;
                float b = s2 * d[f + k1] - c2 * d[g + k1];
                float a = c2 * d[f + k1] + s2 * d[g + k1];
                const float F1 = d[f] - a;
                const float F0 = d[f] + a;
                const float G1 = d[g] - b;
                const float G0 = d[g] + b;
                b = s2 * d[f + k3] - c2 * d[g + k3];
                a = c2 * d[f + k3] + s2 * d[g + k3];
                const float F3 = d[f + k2] - a;
                const float F2 = d[f + k2] + a;
                const float G3 = d[g + k2] - b;
                const float G2 = d[g + k2] + b;
                b = s1 * F2 - c1 * G3;
                a = c1 * F2 + s1 * G3;
                d[f + k2] = F0 - a;
                d[f] = F0 + a;
                d[g + k3] = G1 - b;
                d[g + k1] = G1 + b;
                b = c1 * G2 - s1 * F3;
                a = s1 * G2 + c1 * F3;
                d[g + k2] = G0 - a;
                d[g] = G0 + a;
                d[f + k3] = F1 - b;
                d[f + k1] = F1 + b;
            }
        }
    } while (k4 < n);
}
} // namespace

void fastHartleyTransform (float* data, int n)
{
    if (n <= 0)
        return;

    if (n == 128)
    {
        // The pitch tracker's size: fixed loop bounds and the twiddles ready-made.
        TableTwiddles128 twiddles;
        transform<128> (data, n, twiddles);
        return;
    }

    // Working tables per call: each stage re-seeds what it reads, so the result matches a
    // shared pair while calls from different threads cannot disturb each other.
    RecurrenceTwiddles twiddles;
    transform<0> (data, n, twiddles);
}
