/*
 * Wraps SSE registers, or plain float arrays where SSE2 is absent or switched off, behind one
 * small set of lane operations. FloatLanes carries eight floats and FloatLanes4 four, and both
 * preprocessor branches offer callers the same arithmetic, so code using them is written once.
 * LaneChannels sits between separate channel buffers and these vectors: it gathers samples of
 * several channels into lanes and spreads results back, with 4 by 4 transposes where four samples
 * move at once. An operation added to one branch is needed in the other too, or its callers build
 * in one configuration only.
 */
#pragma once

// Eight single-precision lanes with per-lane IEEE arithmetic: each lane rounds exactly as the
// same scalar operation would, so running independent strings side by side changes no bit.

// HEXTUNE_NO_SIMD selects the plain versions, which give the same results.
#if defined(__SSE2__) && !defined(HEXTUNE_NO_SIMD)
#define HEXTUNE_SSE2 1
#else
// The macro has a value in both cases because it is tested by value with #if, here and in sources
// that include this header.
#define HEXTUNE_SSE2 0
#endif

#if HEXTUNE_SSE2
#include <xmmintrin.h>
#else
#include <cmath>
#endif

struct FloatLanes
{
    static constexpr int size = 8;

#if HEXTUNE_SSE2
    // lo holds lanes 0 to 3 and hi lanes 4 to 7, in the order of eight consecutive floats in
    // memory.
    __m128 lo, hi;

    static FloatLanes zero()
    {
        return { _mm_setzero_ps(), _mm_setzero_ps() };
    }
    static FloatLanes load (const float* p)
    {
        // Unaligned loads let p be any float address, but eight floats must be readable from it.
        return { _mm_loadu_ps (p), _mm_loadu_ps (p + 4) };
    }
    void store (float* p) const
    {
        _mm_storeu_ps (p, lo);
        _mm_storeu_ps (p + 4, hi);
    }
    friend FloatLanes operator+ (FloatLanes a, FloatLanes b)
    {
        return { _mm_add_ps (a.lo, b.lo), _mm_add_ps (a.hi, b.hi) };
    }
    friend FloatLanes operator- (FloatLanes a, FloatLanes b)
    {
        return { _mm_sub_ps (a.lo, b.lo), _mm_sub_ps (a.hi, b.hi) };
    }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b)
    {
        return { _mm_mul_ps (a.lo, b.lo), _mm_mul_ps (a.hi, b.hi) };
    }
    // As a friend defined inside the class this is found through its argument type, so it is
    // called as plain sqrt (x). A negative lane gives NaN in that lane alone.
    friend FloatLanes sqrt (FloatLanes a)
    {
        return { _mm_sqrt_ps (a.lo), _mm_sqrt_ps (a.hi) };
    }
#else
    float v[size];

    static FloatLanes zero()
    {
        // The empty braces value-initialise the array; without them the lanes would be
        // indeterminate.
        return {};
    }
    static FloatLanes load (const float* p)
    {
        FloatLanes r;
        for (int i = 0; i < size; ++i)
            r.v[i] = p[i];
        return r;
    }
    void store (float* p) const
    {
        for (int i = 0; i < size; ++i)
            p[i] = v[i];
    }
    // Runs op on matching lanes only, so no lane influences another, just as in the vector
    // instructions of the other branch.
    template <typename Op> static FloatLanes apply (FloatLanes a, FloatLanes b, Op op)
    {
        FloatLanes r;
        for (int i = 0; i < size; ++i)
            r.v[i] = op (a.v[i], b.v[i]);
        return r;
    }
    friend FloatLanes operator+ (FloatLanes a, FloatLanes b)
    {
        return apply (a, b, [] (float x, float y) { return x + y; });
    }
    friend FloatLanes operator- (FloatLanes a, FloatLanes b)
    {
        return apply (a, b, [] (float x, float y) { return x - y; });
    }
    friend FloatLanes operator* (FloatLanes a, FloatLanes b)
    {
        return apply (a, b, [] (float x, float y) { return x * y; });
    }
    friend FloatLanes sqrt (FloatLanes a)
    {
        FloatLanes r;
        for (int i = 0; i < size; ++i)
            r.v[i] = std::sqrt (a.v[i]);
        return r;
    }
#endif
};

// Four lanes, for work that comes in fours.
struct FloatLanes4
{
    static constexpr int size = 4;

#if HEXTUNE_SSE2
    __m128 v;

    static FloatLanes4 zero()
    {
        return { _mm_setzero_ps() };
    }
    static FloatLanes4 broadcast (float x)
    {
        return { _mm_set1_ps (x) };
    }
    static FloatLanes4 load (const float* p)
    {
        return { _mm_loadu_ps (p) };
    }
    void store (float* p) const
    {
        _mm_storeu_ps (p, v);
    }
    // Writes only the first lanes floats: with lanes = 2, p[2] and p[3] keep their contents. lanes
    // must not exceed 4, the number of values there are to copy.
    void store (float* p, int lanes) const
    {
        if (lanes == 4)
        {
            _mm_storeu_ps (p, v);
            return;
        }
        // A full store straight to p would overwrite the floats past lanes, so the register goes
        // through a local array. _mm_store_ps requires the 16-byte alignment given here.
        alignas (16) float a[4];
        _mm_store_ps (a, v);
        for (int i = 0; i < lanes; ++i)
            p[i] = a[i];
    }
    friend FloatLanes4 operator+ (FloatLanes4 a, FloatLanes4 b)
    {
        return { _mm_add_ps (a.v, b.v) };
    }
    friend FloatLanes4 operator- (FloatLanes4 a, FloatLanes4 b)
    {
        return { _mm_sub_ps (a.v, b.v) };
    }
    friend FloatLanes4 operator* (FloatLanes4 a, FloatLanes4 b)
    {
        return { _mm_mul_ps (a.v, b.v) };
    }
    friend FloatLanes4 operator/ (FloatLanes4 a, FloatLanes4 b)
    {
        return { _mm_div_ps (a.v, b.v) };
    }
#else
    float v[size];

    static FloatLanes4 zero()
    {
        return {};
    }
    static FloatLanes4 broadcast (float x)
    {
        return { { x, x, x, x } };
    }
    static FloatLanes4 load (const float* p)
    {
        return { { p[0], p[1], p[2], p[3] } };
    }
    void store (float* p) const
    {
        for (int i = 0; i < size; ++i)
            p[i] = v[i];
    }
    void store (float* p, int lanes) const
    {
        for (int i = 0; i < lanes; ++i)
            p[i] = v[i];
    }
    friend FloatLanes4 operator+ (FloatLanes4 a, FloatLanes4 b)
    {
        return { { a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3] } };
    }
    friend FloatLanes4 operator- (FloatLanes4 a, FloatLanes4 b)
    {
        return { { a.v[0] - b.v[0], a.v[1] - b.v[1], a.v[2] - b.v[2], a.v[3] - b.v[3] } };
    }
    friend FloatLanes4 operator* (FloatLanes4 a, FloatLanes4 b)
    {
        return { { a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3] } };
    }
    friend FloatLanes4 operator/ (FloatLanes4 a, FloatLanes4 b)
    {
        return { { a.v[0] / b.v[0], a.v[1] / b.v[1], a.v[2] / b.v[2], a.v[3] / b.v[3] } };
    }
#endif
};

// Up to eight channels seen as lanes: gathered four lanes at a time, scattered back eight at a
// time; lanes without a channel read 0 and are not written.
struct LaneChannels
{
    // Null marks a lane without a channel. The pointers are borrowed; nothing here frees them.
    float* channels[FloatLanes::size] = {};

    void scatter (int i, FloatLanes x) const
    {
        alignas (16) float v[FloatLanes::size];
        x.store (v);
        for (int l = 0; l < FloatLanes::size; ++l)
            if (channels[l] != nullptr)
                channels[l][i] = v[l];
    }

    // Samples i .. i + 3 of channels 4 * half .. 4 * half + 3, one four-lane vector a sample.
    void gatherFourHalf (int i, int half, FloatLanes4 (&x)[4]) const
    {
        // half must be 0 or 1, since there are eight pointers: with half = 1, c[0] is channels[4].
        float* const* c = channels + 4 * half;
#if HEXTUNE_SSE2
        __m128 r[4];
        for (int l = 0; l < 4; ++l)
            r[l] = c[l] != nullptr ? _mm_loadu_ps (c[l] + i) : _mm_setzero_ps();
        // Before the transpose r[l] is four successive samples of one channel; after it r[k] is
        // sample i + k of all four channels. For example, lane 1 of x[2] is c[1][i + 2].
        _MM_TRANSPOSE4_PS (r[0], r[1], r[2], r[3]);
        for (int k = 0; k < 4; ++k)
            x[k] = { r[k] };
#else
        for (int k = 0; k < 4; ++k)
            for (int l = 0; l < 4; ++l)
                x[k].v[l] = c[l] != nullptr ? c[l][i + k] : 0.0f;
#endif
    }

    // Gathers a single sample per channel, so it reads nothing past index i, where gatherFourHalf
    // needs samples up to i + 3.
    FloatLanes4 gatherHalf (int i, int half) const
    {
        alignas (16) float v[4];
        for (int l = 0; l < 4; ++l)
            v[l] = channels[4 * half + l] != nullptr ? channels[4 * half + l][i] : 0.0f;
        return FloatLanes4::load (v);
    }

    void scatterFour (int i, const FloatLanes (&x)[4]) const
    {
#if HEXTUNE_SSE2
        // Lanes 0 to 3 and 4 to 7 form two separate 4 by 4 blocks, so r[0] to r[3] take the lo
        // halves and r[4] to r[7] the hi halves. After the transposes r[l] is channel l's run of
        // samples i to i + 3, and one store per channel writes what four calls of scatter would.
        __m128 r[FloatLanes::size];
        for (int k = 0; k < 4; ++k)
        {
            r[k] = x[k].lo;
            r[4 + k] = x[k].hi;
        }
        _MM_TRANSPOSE4_PS (r[0], r[1], r[2], r[3]);
        _MM_TRANSPOSE4_PS (r[4], r[5], r[6], r[7]);
        for (int l = 0; l < FloatLanes::size; ++l)
            if (channels[l] != nullptr)
                _mm_storeu_ps (channels[l] + i, r[l]);
#else
        for (int k = 0; k < 4; ++k)
            scatter (i + k, x[k]);
#endif
    }
};
