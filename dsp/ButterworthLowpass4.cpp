/*
 * Designs a Butterworth lowpass with the bilinear transform and runs it over audio, one channel at
 * a time or several side by side. setSampleRate must come before setCutoff, which works from the
 * constants and limits it stores. The processing methods copy coefficients and state into locals,
 * run one recurrence per sample and write the state back, so consecutive blocks join without a
 * break. processInPlace and processToLanes group their arithmetic alike; a change to one has to be
 * made in the other to keep their output equal.
 */
#include "dsp/ButterworthLowpass4.h"

#include "dsp/FloatLanes.h"

#include <cmath>

ButterworthLowpass4 ButterworthLowpass4::preset()
{
    ButterworthLowpass4 lp;
    lp.setSampleRate (44100.0f);
    lp.feedback[0] = 1.7009647f;
    lp.feedback[1] = 0.78849983f;
    lp.feedback[2] = 1.4796747f;
    lp.feedback[3] = 0.5558218f;
    lp.inputGain = 0.33100805f;
    return lp;
}

void ButterworthLowpass4::setSampleRate (float sr)
{
    fourSrSquared = (4.0f * sr) * sr;
    eightSrSquared = (8.0f * sr) * sr;
    twoSr = 2.0f * sr;
    piOverSr = 3.1415927f / sr;
    minCutoff = sr * 0.01f;
    maxCutoff = sr * 0.45f;
}

void ButterworthLowpass4::setCutoff (float fc0)
{
    // The limits keep tanf away from 0, which would make w zero in the divisions below, and from
    // its pole at half the sample rate. At 48000 Hz the range is 480 to 21600 Hz.
    float fc;
    if (minCutoff > fc0)
        fc = minCutoff;
    else if (fc0 > maxCutoff)
        fc = maxCutoff;
    else
        fc = fc0;

    const float w = tanf (fc * piOverSr) * twoSr; // prewarped angular cutoff
    const float inv = 1.0f / (w * w);
    // With T = tan (pi * fc / sr), q is 1 / T^2 + 1 and c is 2 - 2 / T^2. At fc = sr / 4, T is 1,
    // so q = 2 and c = 0.
    const float q = fourSrSquared * inv + 1.0f;
    const float c = 2.0f - eightSrSquared * inv;

    // 2 sin (pi / 8) and 2 cos (pi / 8), the damping of the two pole pairs of a fourth-order
    // Butterworth.
    const float damping[2] = { 0.765367f, 1.847759f };
    float reciprocal[2];
    for (int section = 0; section < 2; ++section)
    {
        const float dK = twoSr * (damping[section] / w);
        const float r = 1.0f / (q + dK);
        feedback[2 * section] = c * r;
        feedback[2 * section + 1] = (q - dK) * r;
        reciprocal[section] = r;
    }
    // Each section's gain at 0 Hz is 4 / (1 + a1 + a2), which equals 1 / r, so the two reciprocals
    // cancel it and the factor 0.5 remains.
    inputGain = (reciprocal[0] * 0.5f) * reciprocal[1];
}

void ButterworthLowpass4::processInPlace (float* samples, int count)
{
    const float f0 = feedback[0], f1 = feedback[1], f2 = feedback[2], f3 = feedback[3];
    const float gainIn = inputGain;
    float s0 = state[0], s1 = state[1], s2 = state[2], s3 = state[3];

    for (int i = 0; i < count; ++i)
    {
        const float x = samples[i] * gainIn;
        const float w1 = (x - f0 * s0) - f1 * s1;
        const float y1 = ((s0 + s0) + w1) + s1;
        s1 = s0;
        s0 = w1;
        const float w2 = (y1 - f2 * s2) - f3 * s3;
        const float y2 = ((s2 + s2) + w2) + s3;
        s3 = s2;
        s2 = w2;
        samples[i] = y2;
    }

    state[0] = s0;
    state[1] = s1;
    state[2] = s2;
    state[3] = s3;
}

void ButterworthLowpass4::processToLanes (ButterworthLowpass4* const* filters, const LaneChannels& lanes,
                                          int numFilters, int count, float* out)
{
    // One row per coefficient and one column per filter, so one load fetches the same coefficient
    // for four filters. Columns without a filter stay zero, which gives them zero gain and no
    // feedback.
    alignas (16) float coefficients[6][FloatLanes::size] = {};
    for (int l = 0; l < numFilters && l < FloatLanes::size; ++l)
    {
        for (int j = 0; j < 4; ++j)
        {
            coefficients[j][l] = filters[l]->feedback[j];
        }
        coefficients[4][l] = filters[l]->inputGain;
    }
    alignas (16) float states[4][FloatLanes::size] = {};
    for (int l = 0; l < numFilters && l < FloatLanes::size; ++l)
        for (int j = 0; j < 4; ++j)
            states[j][l] = filters[l]->state[j];

    // Each half of the lanes on its own: with eight lanes at once the states and coefficients
    // no longer fit in the registers.
    for (int half = 0; half < 2; ++half)
    {
        const int first = 4 * half;
        if (first >= numFilters)
            break;
        const auto f0 = FloatLanes4::load (coefficients[0] + first),
                   f1 = FloatLanes4::load (coefficients[1] + first);
        const auto f2 = FloatLanes4::load (coefficients[2] + first),
                   f3 = FloatLanes4::load (coefficients[3] + first);
        const auto gainIn = FloatLanes4::load (coefficients[4] + first);
        auto s0 = FloatLanes4::load (states[0] + first), s1 = FloatLanes4::load (states[1] + first);
        auto s2 = FloatLanes4::load (states[2] + first), s3 = FloatLanes4::load (states[3] + first);

        auto step = [&] (FloatLanes4 sample)
        {
            const auto x = sample * gainIn;
            const auto w1 = (x - f0 * s0) - f1 * s1;
            const auto y1 = ((s0 + s0) + w1) + s1;
            s1 = s0;
            s0 = w1;
            const auto w2 = (y1 - f2 * s2) - f3 * s3;
            const auto y2 = ((s2 + s2) + w2) + s3;
            s3 = s2;
            s2 = w2;
            return y2;
        };

        float* const target = out + first;
        int i = 0;
        // Samples go through step in time order because each call advances the state. A count of
        // 10 takes two groups of four and leaves samples 8 and 9 to the loop below.
        for (; i + 4 <= count; i += 4)
        {
            FloatLanes4 x[4];
            lanes.gatherFourHalf (i, half, x);
            for (int k = 0; k < 4; ++k)
                step (x[k]).store (target + size_t (i + k) * FloatLanes::size);
        }
        for (; i < count; ++i)
            step (lanes.gatherHalf (i, half)).store (target + size_t (i) * FloatLanes::size);

        s0.store (states[0] + first);
        s1.store (states[1] + first);
        s2.store (states[2] + first);
        s3.store (states[3] + first);
    }
    // The second half was skipped above, so its four lanes are cleared here.
    if (numFilters <= 4)
        for (int i = 0; i < count; ++i)
            FloatLanes4::zero().store (out + size_t (i) * FloatLanes::size + 4);
    for (int l = 0; l < numFilters && l < FloatLanes::size; ++l)
        for (int j = 0; j < 4; ++j)
            filters[l]->state[j] = states[j][l];
}

void ButterworthLowpass4::resetNonFiniteState()
{
    for (float& s : state)
        if (!std::isfinite (s))
            s = 0.0f;
}
