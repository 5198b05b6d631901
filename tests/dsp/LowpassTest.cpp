#include "dsp/mydsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <vector>

namespace
{
// Magnitude of the whole lowpass at frequency f, evaluated from its coefficients in double.
double magnitudeAt (const ButterworthLowpass4& lp, double f, double sr)
{
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * f / sr);
    const std::complex<double> num = 1.0 + 2.0 * z1 + z1 * z1;
    std::complex<double> h = lp.inputGain;
    for (int section = 0; section < 2; ++section)
        h *= num /
             (1.0 + double (lp.feedback[2 * section]) * z1 + double (lp.feedback[2 * section + 1]) * z1 * z1);
    return std::abs (h);
}
} // namespace

TEST (Lowpass, PresetIsTheDesignAt44100AtItsUpperLimit)
{
    const auto p = ButterworthLowpass4::preset();
    EXPECT_EQ (p.twoSr, 88200.0f);
    EXPECT_FLOAT_EQ (p.piOverSr, 7.1237933e-05f);
    EXPECT_EQ (p.fourSrSquared, (4.0f * 44100.0f) * 44100.0f);
    EXPECT_EQ (p.eightSrSquared, (8.0f * 44100.0f) * 44100.0f);
    EXPECT_EQ (p.minCutoff, 441.0f);
    EXPECT_EQ (p.maxCutoff, 19845.0f);
    const float feedback[4] = { 1.7009647f, 0.78849983f, 1.4796747f, 0.5558218f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (p.feedback[i], feedback[i]);
        EXPECT_EQ (p.state[i], 0.0f);
    }
    EXPECT_EQ (p.inputGain, 0.33100805f);

    ButterworthLowpass4 designed;
    designed.setSampleRate (44100.0f);
    designed.setCutoff (30000.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (designed.feedback[i], p.feedback[i], 1e-6f);
    EXPECT_NEAR (designed.inputGain, p.inputGain, 1e-6f);

    mydsp fresh;
    for (const auto& a : fresh.analysers)
        EXPECT_EQ (std::memcmp (&a.lowpass, &p, sizeof (p)), 0);
}

TEST (Lowpass, CutoffsFollowTheRateLimits)
{
    struct Case
    {
        int rate;
        float cutoffs[6]; // In_6 .. In_1
    };
    const Case cases[] = { { 44100, { 441, 441, 525, 700, 885, 1200 } },
                           { 48000, { 480, 480, 525, 700, 885, 1200 } },
                           { 96000, { 960, 960, 960, 960, 960, 1200 } } };
    for (const auto& c : cases)
    {
        mydsp dsp;
        dsp.instanceConstants (c.rate);
        for (int s = 0; s < 6; ++s)
        {
            const auto& lp = dsp.analysers[size_t (s)].lowpass;
            const double dc = magnitudeAt (lp, 0.0, c.rate);
            EXPECT_NEAR (dc, 0.5, 1e-4) << c.rate << " string " << s;
            // Butterworth: -3.01 dB at the cutoff.
            EXPECT_NEAR (magnitudeAt (lp, c.cutoffs[s], c.rate) / dc, M_SQRT1_2, 2e-3)
                << c.rate << " string " << s;
        }
    }
}

TEST (Lowpass, ConstantInputSettlesAtHalf)
{
    for (int rate : { 44100, 48000, 96000 })
    {
        mydsp dsp;
        dsp.instanceConstants (rate);
        for (auto& a : dsp.analysers)
        {
            std::vector<float> ones (size_t (rate), 1.0f);
            a.lowpass.processInPlace (ones.data(), int (ones.size()));
            EXPECT_NEAR (ones.back(), 0.5f, 1e-4f) << rate;
        }
    }
}

TEST (Lowpass, PrepareKeepsTheDelayStates)
{
    mydsp dsp;
    dsp.instanceConstants (48000);
    dsp.analysers[2].lowpass.state[3] = 0.125f;
    dsp.instanceConstants (44100);
    EXPECT_EQ (dsp.analysers[2].lowpass.state[3], 0.125f);
    EXPECT_EQ (dsp.analysers[2].lowpass.minCutoff, 441.0f);
}
