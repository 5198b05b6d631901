/*
 * Computes the Hartley transform of a float array in place, without scaling: four points give x0 +
 * x1 - x2 - x3 at index 1. The data is bit-reversed, turned into finished blocks of 4 or 8 points,
 * and then merged four blocks at a time until one block of n is left. Twiddles come from a
 * recurrence that must be stepped in order, or for 128 points from a table that the same
 * recurrence fills once. The 128-point vector routine repeats the template's arithmetic, so a
 * change to one must be made in the other. Apart from constant tables, calls share nothing.
 */
#include "dsp/FastHartleyTransform.h"
#include "dsp/FloatLanes.h"

#include <algorithm>
#include <cstring>

#if HEXTUNE_SSE2
#include <emmintrin.h>
#endif

namespace
{
// Entries 16 to 19 are zero and can't seed a stage. The last usable stage is k = 15, which ends at
// n = 2^17, so 131072 points is the upper limit.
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

// Entry i is 1 / (2 cos (pi / 2^(i + 1))), so entry 2 is 0.5 / 0.92388 = 0.5412. Entries 0 and 1
// are not read, because nextTwiddle works with i >= 2.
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

// The product is formed in double and rounded once. The vector version below does the same; a
// float multiplication by a float root could differ in the last bit.
inline float timesSqrt2 (float x)
{
    return float (double (x) * 1.4142135623730951);
}

// v must not be 0, or the loop would never end; nextTwiddle meets this by incrementing the counter
// first.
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
    // Entry i of the working tables holds the angle due when the counter next has k - i trailing
    // zeros. For k = 3, counters 1, 2 and 3 pick entries 3, 2 and 3 and give pi / 16, 2 pi / 16
    // and 3 pi / 16.
    ++counter;
    const int i = k - trailingZeros (counter);
    s1 = sinWork[i];
    c1 = cosWork[i];

    // Looks for the lowest clear counter bit from zp up; its position tells which entry h pairs
    // with entry i - 1 for the update.
    int zp = k - i + 2;
    while ((counter >> zp) & 1u)
        ++zp;
    const int h = k - zp;

    // Uses cos a + cos b = 2 cos ((a + b) / 2) cos ((a - b) / 2), and the like for sines. For k =
    // 3 and counter 1, pi / 8 and pi / 4 average to 3 pi / 16, so entry 3 is ready for counter 3.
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
        // nextTwiddle may have overwritten these entries during the stage before, so they go back
        // to their seeds. Entries above k aren't read in this stage, and 0 and 1 keep their values
        // from the constructor.
        for (int i = 2; i <= k; ++i)
        {
            cosWork[i] = fhtCosTable[i];
            sinWork[i] = fhtSinTable[i];
        }
        counter = 0;
    }

    // Ignores the index j, so the caller has to step j from 1 upwards without gaps to stay in line
    // with the counter.
    void next (int k, int, float& c1, float& s1) { nextTwiddle (counter, k, cosWork, sinWork, c1, s1); }
};

// The twiddles of a 128-point transform, produced once by the same recurrence: each stage
// re-seeds the working tables, so the sequence never depends on earlier calls.
struct Twiddles128
{
    // Stage k = 3 needs j = 1 .. 3, stage k = 5 needs j = 1 .. 15; the rest is padding for
    // loads of four.
    float c1[2][20] = {};
    float s1[2][20] = {};

    Twiddles128()
    {
        RecurrenceTwiddles recurrence;
        for (int stage = 0; stage < 2; ++stage)
        {
            const int k = 3 + 2 * stage;
            recurrence.beginStage (k);
            // Stores the twiddle of angle j * pi / 2^(k + 1) at index j; index 0 stays 0 because j
            // = 0 needs no twiddle.
            for (int j = 1; j < (1 << k) / 2; ++j)
                recurrence.next (k, j, c1[stage][j], s1[stage][j]);
        }
    }

    static const Twiddles128& get()
    {
        // Built on the first call; the language makes this initialisation thread-safe, and the
        // table is read-only afterwards.
        static const Twiddles128 twiddles;
        return twiddles;
    }
};

struct TableTwiddles128
{
    const Twiddles128& table = Twiddles128::get();
    // Counts the beginStage calls instead of using k: the first must be for k = 3 and the second
    // for k = 5. It never goes back, so each transform needs a new object.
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

    // Bit b of m moves to bit 6 - b, so 1 becomes 64 and 6 becomes 32 + 16 = 48.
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
    // For 128 points this reads the copy in bit-reversed order, so writing d in the first pass
    // can't overwrite values still to be read. For other sizes d has already been permuted by the
    // time it is called.
    auto in = [&] (int m) { return FixedN == 128 ? source[bitReversal128.index[m]] : d[m]; };

    if (FixedN != 128)
    {
        // r is m with its bits reversed, kept up to date by adding 1 from the top bit down. For n
        // = 8 it runs 4, 2, 6, 1 and so on.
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
            // Each pair comes up twice, once from either side; swapping only when m > r keeps the
            // second visit from undoing the first.
            if (m > r)
            {
                const float t = d[m];
                d[m] = d[r];
                d[r] = t;
            }
        }
    }

    // p is log2 n. Later stages multiply the block size by four, so an even p starts from blocks
    // of 4 and an odd p from 8: 64 goes 4, 16, 64 and 128 goes 8, 32, 128.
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
            // In the 8-point step the odd outputs need cos + sin at odd multiples of 45 degrees,
            // which is sqrt 2, 0 or their negatives, so this scaling is the only multiplication
            // left.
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

    // For 4 and 8 points the first pass is already the whole transform. The loop below runs at
    // least once and would reach past the data.
    if (n < 16)
        return;

    int k = p & 1;
    int k4;
    do
    {
        k += 2;
        // k1 is the size of the finished blocks, and a stage merges four of them, at offsets 0,
        // k1, k2 and k3, into one of k4.
        const int k1 = 1 << k;
        const int k2 = k1 << 1;
        const int k3 = k2 + k1;
        k4 = k2 << 1;
        const int kx = k1 >> 1;

        // Positions 0 and k1 / 2 are their own mirror when j is paired with k1 - j, so they can't
        // go through the paired loop below, and they need no twiddles besides sqrt 2.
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

        // j is the outer loop because the recurrence yields each twiddle once, and every block of
        // the stage then uses it.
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
                // Shifting a Hartley transform mixes an index with its mirror, so f = j and g = k1
                // - j are computed together; with k1 = 8 the pairs are 1 and 7, 2 and 6, 3 and 5.
                // All eight inputs are read before the writes start.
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
#if HEXTUNE_SSE2
// The 128-point transform with four independent butterflies per instruction. Every lane does
// exactly the scalar operations of one butterfly, so the result is the same to the bit.
struct Quad
{
    __m128 v;
    friend Quad operator+ (Quad a, Quad b) { return { _mm_add_ps (a.v, b.v) }; }
    friend Quad operator- (Quad a, Quad b) { return { _mm_sub_ps (a.v, b.v) }; }
    friend Quad operator* (Quad a, Quad b) { return { _mm_mul_ps (a.v, b.v) }; }
};

inline Quad load (const float* p)
{
    return { _mm_loadu_ps (p) };
}

inline Quad broadcast (float x)
{
    return { _mm_set1_ps (x) };
}

inline Quad timesSqrt2 (Quad x)
{
    // _mm_cvtps_pd converts just the lower two lanes, so the upper pair is moved down and handled
    // separately before both are joined.
    const __m128d root2 = _mm_set1_pd (1.4142135623730951);
    const __m128 lo = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (x.v), root2));
    const __m128 hi = _mm_cvtpd_ps (_mm_mul_pd (_mm_cvtps_pd (_mm_movehl_ps (x.v, x.v)), root2));
    return { _mm_movelh_ps (lo, hi) };
}

inline Quad reversed (Quad x)
{
    return { _mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (0, 1, 2, 3)) };
}

void transform128 (float* d)
{
    alignas (16) float src[128];
    std::memcpy (src, d, sizeof (src));

    // After the bit reversal, group g of the 8-point pass reads src[rev3 (i) * 16 + rev4 (g)].
    // Taking the groups with rev4 (g) = 4q .. 4q + 3 as lanes makes every read one load, and
    // lane l then holds 32-point block rev2 (l), which the first stage works on lane by lane.
    static constexpr int rev3[8] = { 0, 4, 2, 6, 1, 5, 3, 7 };
    static constexpr int rev2[4] = { 0, 2, 1, 3 };
    Quad t[32];
    for (int q = 0; q < 4; ++q)
    {
        Quad x[8];
        for (int i = 0; i < 8; ++i)
            x[i] = load (src + rev3[i] * 16 + 4 * q);
        const Quad d1 = x[0] - x[1], s1 = x[0] + x[1], d2 = x[2] - x[3], s2 = x[2] + x[3];
        const Quad d3 = x[4] - x[5], s3 = x[4] + x[5], d4 = x[6] - x[7], s4 = x[6] + x[7];
        const Quad f1 = s1 - s2, f0 = s1 + s2, g1 = d1 - d2, g0 = d1 + d2;
        const Quad f3 = s3 - s4, f2 = s3 + s4, g3 = timesSqrt2 (d4), g2 = timesSqrt2 (d3);
        // Lane l belongs to 8-point group rev4 (4q + l) = 4 rev2 (l) + rev2 (q), which starts at 8
        // rev2 (q) in its 32-point block. For q = 1 and lane 2 that is group 6: block 1, offset
        // 16.
        Quad* y = t + 8 * rev2[q];
        y[4] = f0 - f2;
        y[0] = f0 + f2;
        y[6] = f1 - f3;
        y[2] = f1 + f3;
        y[5] = g0 - g2;
        y[1] = g0 + g2;
        y[7] = g1 - g3;
        y[3] = g1 + g3;
    }

    // Stage k = 3 on each 32-point block.
    {
        // t[i] holds element i of all four blocks, so indices here run within one block and no
        // loop over blocks is needed.
        constexpr int k1 = 8, k2 = 16, k3 = 24, kx = 4;
        const Quad F1 = t[0] - t[k1], F0 = t[0] + t[k1], F3 = t[k2] - t[k3], F2 = t[k2] + t[k3];
        t[k2] = F0 - F2;
        t[0] = F0 + F2;
        t[k3] = F1 - F3;
        t[k1] = F1 + F3;
        const Quad G1 = t[kx] - t[kx + k1], G0 = t[kx] + t[kx + k1];
        const Quad G3 = timesSqrt2 (t[kx + k3]), G2 = timesSqrt2 (t[kx + k2]);
        t[kx + k2] = G0 - G2;
        t[kx] = G0 + G2;
        t[kx + k3] = G1 - G3;
        t[kx + k1] = G1 + G3;

        const Twiddles128& tw = Twiddles128::get();
        for (int j = 1; j < kx; ++j)
        {
            const float c1s = tw.c1[0][j], s1s = tw.s1[0][j];
            const Quad c1 = broadcast (c1s), s1 = broadcast (s1s);
            const Quad c2 = broadcast (c1s * c1s - s1s * s1s), s2 = broadcast (2.0f * (c1s * s1s));
            const int f = j, g = k1 - j;
            Quad b = s2 * t[f + k1] - c2 * t[g + k1];
            Quad a = c2 * t[f + k1] + s2 * t[g + k1];
            const Quad F1j = t[f] - a, F0j = t[f] + a, G1j = t[g] - b, G0j = t[g] + b;
            b = s2 * t[f + k3] - c2 * t[g + k3];
            a = c2 * t[f + k3] + s2 * t[g + k3];
            const Quad F3j = t[f + k2] - a, F2j = t[f + k2] + a, G3j = t[g + k2] - b, G2j = t[g + k2] + b;
            b = s1 * F2j - c1 * G3j;
            a = c1 * F2j + s1 * G3j;
            t[f + k2] = F0j - a;
            t[f] = F0j + a;
            t[g + k3] = G1j - b;
            t[g + k1] = G1j + b;
            b = c1 * G2j - s1 * F3j;
            a = s1 * G2j + c1 * F3j;
            t[g + k2] = G0j - a;
            t[g] = G0j + a;
            t[f + k3] = F1j - b;
            t[f + k1] = F1j + b;
        }
    }

    // Back to one block after the other.
    for (int off = 0; off < 32; off += 4)
    {
        __m128 r0 = t[off].v, r1 = t[off + 1].v, r2 = t[off + 2].v, r3 = t[off + 3].v;
        // After this r0 to r3 each hold four neighbouring elements of one block. Lane 1 belongs to
        // block 2, so for off = 8 it goes to d[72] to d[75].
        _MM_TRANSPOSE4_PS (r0, r1, r2, r3);
        _mm_storeu_ps (d + 32 * rev2[0] + off, r0);
        _mm_storeu_ps (d + 32 * rev2[1] + off, r1);
        _mm_storeu_ps (d + 32 * rev2[2] + off, r2);
        _mm_storeu_ps (d + 32 * rev2[3] + off, r3);
    }

    // Stage k = 5: one block of 128; the butterflies of j and 32 - j are independent for
    // different j, so four neighbouring j run side by side.
    constexpr int k1 = 32, k2 = 64, k3 = 96, kx = 16;
    {
        // Indices 0 and 16 are the self-mirrored ones, done one float at a time as there is only
        // one block left.
        const int f = 0, g = kx;
        const float F1 = d[f] - d[f + k1], F0 = d[f] + d[f + k1];
        const float F3 = d[f + k2] - d[f + k3], F2 = d[f + k2] + d[f + k3];
        d[f + k2] = F0 - F2;
        d[f] = F0 + F2;
        d[f + k3] = F1 - F3;
        d[f + k1] = F1 + F3;
        const float G1 = d[g] - d[g + k1], G0 = d[g] + d[g + k1];
        const float G3 = timesSqrt2 (d[g + k3]), G2 = timesSqrt2 (d[g + k2]);
        d[g + k2] = G0 - G2;
        d[g] = G0 + G2;
        d[g + k3] = G1 - G3;
        d[g + k1] = G1 + G3;
    }

    const Twiddles128& tw = Twiddles128::get();
    for (int j0 = 1; j0 < kx; j0 += 4)
    {
        // j0 = 13 covers 13 .. 16 in the loads; lane 3 (j = 16) is not stored.
        const Quad c1 = load (&tw.c1[1][0] + j0), s1 = load (&tw.s1[1][0] + j0);
        const Quad c2 = c1 * c1 - s1 * s1, s2 = broadcast (2.0f) * (c1 * s1);
        // For j0 = 1 the load starts at d[28], and reversed puts d[31] in lane 0 opposite d[1].
        const int f = j0, g = k1 - j0 - 3; // lanes of g run backwards
        auto loadG = [&] (int offset) { return reversed (load (d + g + offset)); };
        Quad b = s2 * load (d + f + k1) - c2 * loadG (k1);
        Quad a = c2 * load (d + f + k1) + s2 * loadG (k1);
        const Quad F1 = load (d + f) - a, F0 = load (d + f) + a, G1 = loadG (0) - b, G0 = loadG (0) + b;
        b = s2 * load (d + f + k3) - c2 * loadG (k3);
        a = c2 * load (d + f + k3) + s2 * loadG (k3);
        const Quad F3 = load (d + f + k2) - a, F2 = load (d + f + k2) + a;
        const Quad G3 = loadG (k2) - b, G2 = loadG (k2) + b;

        Quad out[8];
        b = s1 * F2 - c1 * G3;
        a = c1 * F2 + s1 * G3;
        out[2] = F0 - a; // d[f + k2]
        out[0] = F0 + a; // d[f]
        out[3] = G1 - b; // d[g + k3]
        out[4] = G1 + b; // d[g + k1]
        b = c1 * G2 - s1 * F3;
        a = s1 * G2 + c1 * F3;
        out[5] = G0 - a; // d[g + k2]
        out[6] = G0 + a; // d[g]
        out[7] = F1 - b; // d[f + k3]
        out[1] = F1 + b; // d[f + k1]

        // True for j0 = 1, 5 and 9. Storing all four lanes at j0 = 13 would overwrite index 16 and
        // its offsets, already finished by the scalar butterfly above.
        if (j0 + 4 <= kx)
        {
            auto storeG = [&] (int offset, Quad x) { _mm_storeu_ps (d + g + offset, reversed (x).v); };
            _mm_storeu_ps (d + f, out[0].v);
            _mm_storeu_ps (d + f + k1, out[1].v);
            _mm_storeu_ps (d + f + k2, out[2].v);
            _mm_storeu_ps (d + f + k3, out[7].v);
            storeG (k3, out[3]);
            storeG (k1, out[4]);
            storeG (k2, out[5]);
            storeG (0, out[6]);
            continue;
        }

        alignas (16) float lanesOut[8][4];
        for (int o = 0; o < 8; ++o)
            _mm_store_ps (lanesOut[o], out[o].v);
        // Three lanes remain, j = 13, 14 and 15, with mirrors 19, 18 and 17. The lanes need no
        // reversing here because gj counts down instead.
        for (int l = 0; l < kx - j0; ++l)
        {
            const int fj = j0 + l, gj = k1 - j0 - l;
            d[fj] = lanesOut[0][l];
            d[fj + k1] = lanesOut[1][l];
            d[fj + k2] = lanesOut[2][l];
            d[gj + k3] = lanesOut[3][l];
            d[gj + k1] = lanesOut[4][l];
            d[gj + k2] = lanesOut[5][l];
            d[gj] = lanesOut[6][l];
            d[fj + k3] = lanesOut[7][l];
        }
    }
}
#endif

} // namespace

// n has to be a power of two from 4 to 131072; 0 and negative sizes return with the data
// untouched. Running the transform twice gives the input multiplied by n, up to rounding.
void fastHartleyTransform (float* data, int n)
{
    if (n <= 0)
        return;

    if (n == 128)
    {
        // The pitch tracker's size: ready-made twiddles, four butterflies at a time.
#if HEXTUNE_SSE2
        transform128 (data);
#else
        TableTwiddles128 twiddles;
        transform<128> (data, n, twiddles);
#endif
        return;
    }

    // Working tables per call: each stage re-seeds what it reads, so the result matches a
    // shared pair while calls from different threads cannot disturb each other.
    RecurrenceTwiddles twiddles;
    transform<0> (data, n, twiddles);
}
