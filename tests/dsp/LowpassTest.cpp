/*
 * Checks a fourth-order Butterworth lowpass, made of two second-order sections with one input
 * gain, both alone and inside the analysers of mydsp. Setting the sample rate fixes the cutoff
 * limits, and the cutoff, held within them, determines the coefficients. The tests look at the
 * result as a frequency response, as exact coefficient bits and as filtered samples. They also
 * require that a new sample rate leaves the delay states alone.
 */
#include "dsp/mydsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <complex>
#include <cstring>
#include <vector>

namespace
{
// Magnitude of the whole lowpass at frequency f, evaluated from its coefficients in double.
double magnitudeAt (const ButterworthLowpass4& lp, double f, double sr)
{
    // This is a delay of one sample at frequency f, a point on the unit circle, so the polynomials
    // below give the steady-state response without running the filter.
    const std::complex<double> z1 = std::polar (1.0, -2.0 * M_PI * f / sr);
    const std::complex<double> num = 1.0 + 2.0 * z1 + z1 * z1;
    std::complex<double> h = lp.inputGain;
    // Each section has its own feedback pair, added in the denominator, while the gain enters once
    // for both. With the preset at f = 0 the numerators give 4 * 4 = 16 and the denominators about
    // 3.489 * 3.036 = 10.59, so 0.33101 * 16 / 10.59 is about 0.5.
    for (int section = 0; section < 2; ++section)
        h *= num /
             (1.0 + double (lp.feedback[2 * section]) * z1 + double (lp.feedback[2 * section + 1]) * z1 * z1);
    return std::abs (h);
}

// Copying the bytes reads the float's representation without breaking the aliasing rules, which a
// pointer cast would do.
uint32_t bitsOf (float x)
{
    uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return bits;
}
} // namespace

TEST (Lowpass, PresetIsTheDesignAt44100AtItsUpperLimit)
{
    const auto p = ButterworthLowpass4::preset();
    EXPECT_EQ (p.twoSr, 88200.0f);
    EXPECT_FLOAT_EQ (p.piOverSr, 7.1237933e-05f);
    EXPECT_EQ (p.fourSrSquared, (4.0f * 44100.0f) * 44100.0f);
    EXPECT_EQ (p.eightSrSquared, (8.0f * 44100.0f) * 44100.0f);
    // The limits are 1 % and 45 % of the sample rate.
    EXPECT_EQ (p.minCutoff, 441.0f);
    EXPECT_EQ (p.maxCutoff, 19845.0f);
    // The first coefficient of each section is positive because the preset cutoff, 19845 Hz, lies
    // above a quarter of the rate; below that point it would be negative.
    const float feedback[4] = { 1.7009647f, 0.78849983f, 1.4796747f, 0.5558218f };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (p.feedback[i], feedback[i]);
        EXPECT_EQ (p.state[i], 0.0f);
    }
    EXPECT_EQ (p.inputGain, 0.33100805f);

    ButterworthLowpass4 designed;
    designed.setSampleRate (44100.0f);
    // The request lies above the limit of 19845 Hz, and even above half the rate, so this matches
    // the preset only if the cutoff is clamped. The rate has to be set first, since the limit
    // depends on it.
    designed.setCutoff (30000.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR (designed.feedback[i], p.feedback[i], 1e-6f);
    EXPECT_NEAR (designed.inputGain, p.inputGain, 1e-6f);

    mydsp fresh;
    // The comparison covers the whole struct, delay states included, so a new mydsp must hold the
    // preset in every analyser before any sample rate is given.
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
    // Cutoffs below 1 % of the rate are raised to it. At 44100 and 48000 that affects strings 0
    // and 1, at 96000 strings 0 to 4, while 1200 is above the limit in all three rows.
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
            // At low cutoffs the denominators nearly cancel at zero frequency, which magnifies the
            // rounding of the float coefficients, so the gain is checked with a tolerance.
            EXPECT_NEAR (dc, 0.5, 1e-4) << c.rate << " string " << s;
            // Butterworth: -3.01 dB at the cutoff.
            EXPECT_NEAR (magnitudeAt (lp, c.cutoffs[s], c.rate) / dc, M_SQRT1_2, 2e-3)
                << c.rate << " string " << s;
        }
    }
}

TEST (Lowpass, CoefficientsMatchTheDesignBitForBit)
{
    // The coefficients depend on the ratio of cutoff to rate, so rows whose cutoff is raised to 1
    // % of the rate describe the same filter. The six rows at 192000 are therefore identical to
    // those at 384000. The clamped rows at 44100 differ from them only in the last bits, through
    // rounding.
    struct Design
    {
        int rate;
        int string; // analyser index, In_6 = 0
        // Stored as raw float bits, in the order of the filter's own array: the pair of section 0,
        // then the pair of section 1.
        uint32_t feedback[4];
        uint32_t inputGain;
    };
    // From a separate Python evaluation: each design step in double rounded to float32, tan by libm's tanf.
    const Design designs[] = {
        { 8000, 0, { 0xbfe4832c, 0x3f5602df, 0xbfccc39e, 0x3f252a42 }, 0x38971efb },
        { 8000, 1, { 0xbfd9b933, 0x3f49db1e, 0xbfbd65f6, 0x3f0e4a52 }, 0x395a6b03 },
        { 8000, 2, { 0xbfcb5b75, 0x3f3beb9f, 0xbfab2b6d, 0x3eeb4ff5 }, 0x3a11a583 },
        { 8000, 3, { 0xbfb5e767, 0x3f2aaf13, 0xbf93366c, 0x3eb29eb9 }, 0x3ac7f6fc },
        { 8000, 4, { 0xbf9de865, 0x3f1b374c, 0xbf770b37, 0x3e8356fc }, 0x3b5e7ae5 },
        { 8000, 5, { 0xbf65cce7, 0x3f06f5b8, 0xbf2c38be, 0x3e14010c }, 0x3c181174 },
        { 22050, 0, { 0xbff6feaf, 0x3f6fccda, 0xbfec6a89, 0x3f5a90b4 }, 0x35c8ccd2 },
        { 22050, 1, { 0xbff3bb0f, 0x3f6aa525, 0xbfe627ac, 0x3f4f50f9 }, 0x369923f1 },
        { 22050, 2, { 0xbfef7b4b, 0x3f645f90, 0xbfde80b1, 0x3f42082b }, 0x37598c5e },
        { 22050, 3, { 0xbfe93d04, 0x3f5be9b0, 0xbfd418d5, 0x3f30c65e }, 0x3821f0cf },
        { 22050, 4, { 0xbfe24b73, 0x3f535f51, 0xbfc97609, 0x3f201530 }, 0x38c28d47 },
        { 22050, 5, { 0xbfd5c01a, 0x3f45c596, 0xbfb8229c, 0x3f06e6cb }, 0x3994a2c6 },
        { 44100, 0, { 0xbff97fe8, 0x3f73fc63, 0xbff17c6b, 0x3f63ed4d }, 0x34f12f7e },
        { 44100, 1, { 0xbff97fe8, 0x3f73fc63, 0xbff17c6b, 0x3f63ed4d }, 0x34f12f7e },
        { 44100, 2, { 0xbff82fc1, 0x3f71c3d4, 0xbfeecc18, 0x3f5eef05 }, 0x356e9651 },
        { 44100, 3, { 0xbff560d5, 0x3f6d3515, 0xbfe9450b, 0x3f54de8c }, 0x3636bac3 },
        { 44100, 4, { 0xbff24e7a, 0x3f687dc2, 0xbfe3882c, 0x3f4ab49b }, 0x36e1f69b },
        { 44100, 5, { 0xbfecd8b9, 0x3f60b3a7, 0xbfda001c, 0x3f3a73a9 }, 0x37b4d94a },
        { 48000, 0, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 48000, 1, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 48000, 2, { 0xbff8db32, 0x3f72e3db, 0xbff028e2, 0x3f6174b3 }, 0x352b4d33 },
        { 48000, 3, { 0xbff64d32, 0x3f6eada4, 0xbfeb0e2a, 0x3f581752 }, 0x36038404 },
        { 48000, 4, { 0xbff38342, 0x3f6a4fd5, 0xbfe5bfdd, 0x3f4e997f }, 0x36a30a35 },
        { 48000, 5, { 0xbfee9103, 0x3f631497, 0xbfdceb61, 0x3f3f58b4 }, 0x3783069a },
        { 96000, 0, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 96000, 1, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 96000, 2, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 96000, 3, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 96000, 4, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 96000, 5, { 0xbff7c581, 0x3f711349, 0xbfedf636, 0x3f5d6529 }, 0x3590527f },
        { 192000, 0, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 192000, 1, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 192000, 2, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 192000, 3, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 192000, 4, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 192000, 5, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 384000, 0, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 384000, 1, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 384000, 2, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 384000, 3, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 384000, 4, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
        { 384000, 5, { 0xbff97fe9, 0x3f73fc64, 0xbff17c6c, 0x3f63ed4e }, 0x34f12f82 },
    };
    for (const auto& d : designs)
    {
        mydsp dsp;
        dsp.instanceConstants (d.rate);
        const auto& lp = dsp.analysers[size_t (d.string)].lowpass;
        // Comparing bits means that a change in the last place fails, for instance from reordering
        // float operations in the design or using a different tangent.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ (bitsOf (lp.feedback[i]), d.feedback[i])
                << d.rate << " Hz, string " << d.string << ", feedback " << i;
        EXPECT_EQ (bitsOf (lp.inputGain), d.inputGain) << d.rate << " Hz, string " << d.string;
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
            // One second of input is far longer than the filter needs to settle, even at the
            // lowest cutoff of 441 Hz, so the last sample shows the zero-frequency gain of 0.5.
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
    // A nonzero value is planted because the states start at zero, where a reset would go
    // unnoticed. 0.125 is exact in binary, so the later check can use equality.
    dsp.analysers[2].lowpass.state[3] = 0.125f;
    dsp.instanceConstants (44100);
    EXPECT_EQ (dsp.analysers[2].lowpass.state[3], 0.125f);
    // The limit has moved from 480 to 441, which proves that the second call did recompute the
    // filter and that the state survived it.
    EXPECT_EQ (dsp.analysers[2].lowpass.minCutoff, 441.0f);
}
