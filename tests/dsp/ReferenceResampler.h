#pragma once

// The resampler written out plainly, one step after the other, as the reference that the
// library's faster code must match bit for bit.

#include <algorithm>
#include <cmath>
#include <cstdint>

// Resamples numChannels channels of the same lengths, each exactly as it would be alone; src and
// dst of a channel may be the same buffer. The channels share each weight, which is what costs.
inline void referenceResample (const float* const* src, float* const* dst, int numChannels, uint64_t srcLen,
                               uint64_t dstLen)
{
    constexpr int maxChannels = 8;
    const float scale = float (dstLen) / float (srcLen);
    const float k = scale < 1.0f ? scale : 1.0f;
    const float S = 3.0f / k;
    for (uint64_t i = 0; i < dstLen; ++i)
    {
        const float c = (float (i) + 0.5f) / scale;
        const uint64_t left = uint64_t (std::max (0.0f, (c - S) + 0.5f));
        const uint64_t right = uint64_t (std::min (float (srcLen), (S + c) + 0.5f));
        for (int ch = 0; ch < numChannels; ++ch)
            dst[ch][i] = 0.0f;
        if (!(left < right))
            continue;
        float x = (float (left) - c) + 0.5f;
        float acc[maxChannels] = {}, sum = 0.0f;
        for (uint64_t j = left; j < right; ++j)
        {
            const float a = k * x;
            float w;
            if (a == 0.0f)
                w = 1.0f;
            else if (a <= -3.0f || a >= 3.0f)
                w = 0.0f;
            else
            {
                const float t = float (3.141592653589793 * double (a));
                w = (sinf (t / 3.0f) * (sinf (t) * 3.0f)) / (t * t);
            }
            sum = sum + w;
            for (int ch = 0; ch < numChannels; ++ch)
            {
                acc[ch] = acc[ch] + w * src[ch][j];
                dst[ch][i] = acc[ch];
            }
            x = x + 1.0f;
        }
        if (sum != 0.0f && sum != 1.0f)
            for (int ch = 0; ch < numChannels; ++ch)
                dst[ch][i] = acc[ch] / sum;
    }
}

inline void referenceResample (const float* src, uint64_t srcLen, float* dst, uint64_t dstLen)
{
    referenceResample (&src, &dst, 1, srcLen, dstLen);
}
