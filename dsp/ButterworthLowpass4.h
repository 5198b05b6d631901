#pragma once

struct LaneChannels;

// Fourth-order Butterworth lowpass: two direct-form-II biquads with the numerator 1, 2, 1 left
// unnormalised, preceded by one input gain. Its gain at 0 Hz is 0.5.
struct ButterworthLowpass4
{
    float fourSrSquared = 0.0f;
    float eightSrSquared = 0.0f;
    float twoSr = 0.0f;
    float piOverSr = 0.0f;
    float feedback[4] = {}; // a1/a0, a2/a0 of section 1, then of section 2
    float state[4] = {};    // w[n-1], w[n-2] of section 1, then of section 2
    float inputGain = 0.0f;
    float minCutoff = 0.0f;
    float maxCutoff = 0.0f;

    // Coefficients for 44100 Hz with the cutoff at its upper limit, used until the first set-up.
    static ButterworthLowpass4 preset();

    // Sets the rate-dependent fields for the (unclamped) sample rate sr; coefficients are left alone.
    void setSampleRate (float sr);

    // Designs both sections for the cutoff fc0, limited to minCutoff .. maxCutoff.
    void setCutoff (float fc0);

    void processInPlace (float* samples, int count);

    // Runs up to eight independent filters side by side, filter l over channels.channels[l],
    // and writes sample i of filter l to lanes[8 * i + l] instead of back to the channel; lanes
    // without a filter get 0. Each filter does the same arithmetic as processInPlace.
    static void processToLanes (ButterworthLowpass4* const* filters, const LaneChannels& channels,
                                int numFilters, int count, float* lanes);

    // A state made non-finite by a NaN or infinite input would otherwise stay so for ever.
    void resetNonFiniteState();
};
