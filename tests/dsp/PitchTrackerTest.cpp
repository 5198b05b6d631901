/*
 * Feeds short synthetic signals to the tracker and reads the results straight from the record's
 * fields. A call first analyses the 64-sample ring if the write index is on a hop boundary, and
 * only then stores its own samples, so a test fills the ring with one call and reads the detection
 * after a later one. The work buffer keeps the last normalised autocorrelation, which several
 * tests use to recompute peaks or mark to see whether an analysis ran. The final test runs the
 * library beside the plain reference and compares their state after each call.
 */
#include "dsp/PitchTracker.h"

#include "ReferenceTransform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace
{
using TrackerPtr = std::unique_ptr<PitchTracker, PitchTrackerDeleter>;

TrackerPtr makeTracker()
{
    TrackerPtr t (pitchTrackerCreate());
    // EXPECT, not ASSERT: the ASSERT macros leave the function without a value, so they cannot
    // stand in one that returns something.
    EXPECT_NE (t, nullptr);
    return t;
}

std::vector<float> sine (double period, int n, double phase = 0.3)
{
    std::vector<float> v (static_cast<size_t> (n));
    for (int i = 0; i < n; ++i)
        v[size_t (i)] = float (0.5 * std::sin (2.0 * M_PI * i / period + phase));
    return v;
}

// Fills the ring with one call, then analyses it with an empty call.
void analyseFrame (PitchTracker* t, const std::vector<float>& frame)
{
    std::vector<float> out (frame.size());
    // A length that is a multiple of the hop, 8, keeps the write index on a boundary; without that
    // the empty call below would analyse nothing. 64 samples also replace the whole ring.
    pitchTrackerProcess (t, frame.data(), out.data(), int (frame.size()));
    pitchTrackerProcess (t, nullptr, nullptr, 0);
}

float interpolatedHeight (const float* n, int t)
{
    // Height of the parabola through three neighbouring points. For 0.5, 1.0, 0.7: d is 0.2, den
    // is 0.8, and the top lies 0.04 / 8 / 0.8 = 0.00625 above the middle point. Callers compare
    // the result exactly, so the order of operations matters.
    const float d = n[t + 1] - n[t - 1];
    const float den = ((n[t] + n[t]) - n[t - 1]) - n[t + 1];
    return (d * 0.125f * d) / den + n[t];
}
} // namespace

TEST (PitchTracker, FreshTracker)
{
    auto t = makeTracker();
    EXPECT_EQ (t->frameSize, 64);
    EXPECT_EQ (t->overlap, 8);
    EXPECT_EQ (t->lagBias, 0.2f);
    EXPECT_EQ (t->rmsFloor, 0.0f);
    EXPECT_EQ (t->writeIndex, 0);
    EXPECT_EQ (t->period, 0.0f);
    EXPECT_EQ (t->coherence, 0.0f);
    EXPECT_EQ (t->peakLag, 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (t->inputRing[i], 0.0f);
    // A peak's score is its height times its weight and must exceed 0, so lags 0 to 4 can never
    // win and the smallest possible detection is 5.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (t->lagWeights[i], 0.0f);

    struct Case
    {
        int lag;
        float weight;
    };
    // Weights fall as the lag grows, so that of nearly equal peaks at a period and its multiples,
    // such as 20 and 40, the shortest wins.
    for (const Case c : { Case{ 5, 1.0f }, Case{ 6, 0.9645633f }, Case{ 20, 0.8582529f },
                          Case{ 50, 0.8042629f }, Case{ 52, 0.8020870f } })
        EXPECT_FLOAT_EQ (t->lagWeights[c.lag], c.weight) << c.lag;
}

TEST (PitchTracker, AnalysesBeforeStoringTheCallsSamples)
{
    auto t = makeTracker();
    const auto frame = sine (20.0, 64);
    std::vector<float> out (64);
    pitchTrackerProcess (t.get(), frame.data(), out.data(), 64);
    EXPECT_EQ (t->period, 0.0f) << "the first call sees the empty ring";
    EXPECT_EQ (t->coherence, 0.0f);

    pitchTrackerProcess (t.get(), nullptr, nullptr, 0);
    EXPECT_EQ (t->peakLag, 20);
    EXPECT_NEAR (t->period, 20.0f, 0.05f);
    EXPECT_NEAR (t->coherence, 1.0f, 0.02f);

    // Outputs of an analysing call: 1 at ring position 0, the normalised autocorrelation
    // at 1 .. 53, 0 from 54 on.
    const auto next = sine (20.0, 64);
    // The call enters at write index 0, so out[i] is entry i of the work buffer. Lag 20 is a whole
    // period and lag 10 half of one, hence 1 and -1.
    pitchTrackerProcess (t.get(), next.data(), out.data(), 64);
    EXPECT_EQ (out[0], 1.0f);
    EXPECT_NEAR (out[20], 1.0f, 0.02f);
    EXPECT_NEAR (out[10], -1.0f, 0.05f);
    for (int i = 54; i < 64; ++i)
        EXPECT_EQ (out[size_t (i)], 0.0f) << i;
}

TEST (PitchTracker, ShortAndFractionalPeriods)
{
    struct Case
    {
        double period;
        int peakLag;
        float expected;
        float tolerance;
    };
    // 4.7: the lag grid gives about 4.74; the spectrum peak at bin 27 refines it to about 4.71.
    // 8.5: above the refinement range, the parabola alone.
    for (const Case c :
         { Case{ 4.7, 5, 4.71f, 0.01f }, Case{ 8.5, 9, 8.50f, 0.02f }, Case{ 33.3, 33, 33.3f, 0.1f } })
    {
        // A new tracker for each case, because a missed detection would leave the previous case's
        // period in place.
        auto t = makeTracker();
        analyseFrame (t.get(), sine (c.period, 64));
        EXPECT_EQ (t->peakLag, c.peakLag) << c.period;
        EXPECT_NEAR (t->period, c.expected, c.tolerance) << c.period;
        EXPECT_NEAR (t->coherence, 1.0f, 0.1f) << c.period;
    }

    // The lag-5 parabola alone would be off by about 0.03 for the period 4.7.
    auto t = makeTracker();
    analyseFrame (t.get(), sine (4.7, 64));
    const float parabolic =
        ((t->workBuffer[6] - t->workBuffer[4]) * 0.5f) /
            (((t->workBuffer[5] + t->workBuffer[5]) - t->workBuffer[4]) - t->workBuffer[6]) +
        5.0f;
    EXPECT_GT (std::fabs (parabolic - 4.7f), std::fabs (t->period - 4.7f));
}

TEST (PitchTracker, ShortPeriodWithoutASpectralPeakKeepsTheParabola)
{
    // A quickly decaying partial with a period of 2.5 samples: its autocorrelation peaks again at
    // lag 5, while its power rises steadily through the stored bins, which end below it.
    std::vector<float> frame (64);
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = float (std::exp (-0.3 * double (i)) * std::cos (2.0 * M_PI * double (i) / 2.5));
    auto t = makeTracker();
    analyseFrame (t.get(), frame);

    ASSERT_EQ (t->peakLag, 5);
    // The refinement takes a bin only if it is higher than its right neighbour, which a steady
    // rise rules out. The partial itself would sit at 128 / 2.5 = 51.2, beyond the last stored
    // bin, 31.
    for (int b = 1; b < 32; ++b)
        ASSERT_GT (t->powerSpectrum[b], t->powerSpectrum[b - 1]) << "bin " << b;
    const float* n = t->workBuffer;
    const float parabolic = ((n[6] - n[4]) * 0.5f) / (((n[5] + n[5]) - n[4]) - n[6]) + 5.0f;
    ASSERT_GE (parabolic, 4.0f);
    ASSERT_LT (parabolic, 8.0f);

    // Exact equality shows that the period came from the parabola alone; any spectral step would
    // have replaced it.
    EXPECT_EQ (t->period, parabolic);
    EXPECT_EQ (t->coherence, interpolatedHeight (n, 5));
}

TEST (PitchTracker, CallsOfTwelveAnalyseOnHopBoundaries)
{
    auto t = makeTracker();
    const auto samples = sine (20.0, 12);
    std::vector<float> out (12);
    std::vector<int> entries, analysed;
    for (int call = 0; call < 16; ++call)
    {
        entries.push_back (t->writeIndex);
        // Every analysis rewrites entry 0 of the work buffer with 1.
        t->workBuffer[0] = -7.0f;
        // The hop is 64 / 8 = 8. A call entering at 12 only stores samples and leaves the mark
        // alone; one entering at 24 analyses.
        pitchTrackerProcess (t.get(), samples.data(), out.data(), 12);
        if (t->workBuffer[0] == 1.0f)
            analysed.push_back (entries.back());
    }
    // Sixteen calls of 12 are 192 samples, three turns of the ring, so each multiple of 4 is an
    // entry point once, and the multiples of 8 among them analyse.
    EXPECT_EQ (entries, (std::vector<int>{ 0, 12, 24, 36, 48, 60, 8, 20, 32, 44, 56, 4, 16, 28, 40, 52 }));
    EXPECT_EQ (analysed, (std::vector<int>{ 0, 24, 48, 8, 32, 56, 16, 40 }));
}

TEST (PitchTracker, SilenceKeepsTheLastDetection)
{
    auto t = makeTracker();
    analyseFrame (t.get(), sine (20.0, 64));
    const float period = t->period, coherence = t->coherence;
    ASSERT_GT (period, 0.0f);

    const std::vector<float> zeros (64, 0.0f);
    std::vector<float> out (64);
    // This call still analyses the sine and stores the zeros after that; the next one is the first
    // to see silence.
    pitchTrackerProcess (t.get(), zeros.data(), out.data(), 64);
    pitchTrackerProcess (t.get(), zeros.data(), out.data(), 64);
    // peakLag tells whether the latest analysis found something, while period and coherence hold
    // the last successful result.
    EXPECT_EQ (t->peakLag, 0);
    EXPECT_EQ (t->period, period);
    EXPECT_EQ (t->coherence, coherence);
}

TEST (PitchTracker, EqualScoresPickTheSmallerLag)
{
    auto t = makeTracker();
    const auto frame = sine (12.3, 64);
    analyseFrame (t.get(), frame);
    ASSERT_EQ (t->peakLag, 12);

    // Weight the peaks near 12 and 25 by each other's heights: both scores are then the same
    // float product.
    const float* n = t->workBuffer;
    // The second peak lies near 2 * 12.3 = 24.6, so either neighbouring lag may be the higher one.
    const int small = 12, large = n[25] > n[24] ? 25 : 24;
    // Copied now, because n points into the work buffer, which the next analysis rewrites.
    const float hSmall = interpolatedHeight (n, small), hLarge = interpolatedHeight (n, large);
    ASSERT_GT (hSmall, 0.0f);
    ASSERT_GT (hLarge, 0.0f);
    for (int lag = 0; lag < 54; ++lag)
        t->lagWeights[lag] = 0.0f;
    t->lagWeights[small] = hLarge;
    t->lagWeights[large] = hSmall;

    // An empty call leaves the ring unchanged, so the same heights return and only the weights
    // differ. Lags are scanned upwards and a later score must be strictly greater, so a tie stays
    // with 12.
    pitchTrackerProcess (t.get(), nullptr, nullptr, 0);
    EXPECT_EQ (t->peakLag, small);

    // One step more for the larger lag wins it.
    t->lagWeights[large] = std::nextafter (hSmall, 2.0f);
    pitchTrackerProcess (t.get(), nullptr, nullptr, 0);
    EXPECT_EQ (t->peakLag, large);

    // A peak that scores 0 is never taken: without weights nothing is found.
    for (int lag = 0; lag < 54; ++lag)
        t->lagWeights[lag] = 0.0f;
    const float period = t->period;
    pitchTrackerProcess (t.get(), nullptr, nullptr, 0);
    EXPECT_EQ (t->peakLag, 0);
    EXPECT_EQ (t->period, period);
}

TEST (PitchTracker, InitEmptiesTheRingAndKeepsTheResult)
{
    auto t = makeTracker();
    analyseFrame (t.get(), sine (20.0, 64));
    const auto frame = sine (20.0, 5);
    std::vector<float> out (5);
    // Analyses the full ring once more, then leaves the write index at 5, off a hop boundary, so
    // that the reset has something to undo.
    pitchTrackerProcess (t.get(), frame.data(), out.data(), 5);
    const float period = t->period, coherence = t->coherence;

    pitchTrackerInit (t.get());
    pitchTrackerInit (t.get());
    EXPECT_EQ (t->writeIndex, 0);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (t->inputRing[i], 0.0f);
    EXPECT_EQ (t->period, period);
    EXPECT_EQ (t->coherence, coherence);
    EXPECT_EQ (t->overlap, 8);
    EXPECT_EQ (t->lagWeights[5], 1.0f);

    // The next call analyses the empty ring and finds nothing.
    t->workBuffer[0] = -7.0f;
    // Runs an analysis only because the reset moved the index from 5 back to 0.
    pitchTrackerProcess (t.get(), frame.data(), out.data(), 5);
    EXPECT_EQ (t->workBuffer[0], 1.0f);
    EXPECT_EQ (t->peakLag, 0);
    EXPECT_EQ (t->period, period);
}

TEST (PitchTracker, MatchesThePlainEvaluationBitForBit)
{
    auto fast = makeTracker();
    auto plain = makeTracker();
    std::mt19937 rng (11);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    // One round stores 265 samples, which is 9 more than four turns of the ring, so successive
    // rounds start at different offsets from the hop boundaries. The 100 covers a call longer than
    // the ring, the 0 an empty one.
    const int counts[] = { 0, 1, 5, 8, 12, 16, 32, 64, 100, 3, 8, 8, 8 };
    const double periods[] = { 4.3, 4.7, 5.5, 6.1, 7.9, 8.5, 12.7, 20.0, 33.3, 50.0 };

    // Runs on across calls and rounds, so the signal does not restart its phase at each call.
    long position = 0;
    int call = 0;
    for (int round = 0; round < 40; ++round)
    {
        const double period = periods[size_t (round) % std::size (periods)];
        for (int n : counts)
        {
            std::vector<float> in (static_cast<size_t> (n));
            for (int i = 0; i < n; ++i, ++position)
            {
                const double phase = 2.0 * M_PI * double (position) / period;
                float v = float (0.4 * std::sin (phase) + 0.2 * std::sin (2.0 * phase + 0.5));
                if (round % 7 == 3)
                    v = noise (rng);
                if (round % 9 == 5)
                    v = 0.0f;
                v += 0.01f * noise (rng);
                in[size_t (i)] = v;
            }
            // A NaN stays in the ring until 64 later samples have overwritten it, so it reaches
            // the analyses of several calls.
            if (round == 17 && n > 0)
                in[0] = std::numeric_limits<float>::quiet_NaN();
            if (round == 25 && n == 0)
            {
                pitchTrackerInit (fast.get());
                pitchTrackerInit (plain.get());
            }

            std::vector<float> outFast (static_cast<size_t> (n)), outPlain (static_cast<size_t> (n));
            pitchTrackerProcess (fast.get(), in.data(), outFast.data(), n);
            // Works on a record made by the same pitchTrackerCreate, so both sides share the
            // library's lag weights and the comparison covers processing only.
            referenceTrackerProcess (plain.get(), in.data(), outPlain.data(), n);
            ++call;

            ASSERT_EQ (fast->peakLag, plain->peakLag) << "call " << call;
            // Compares bytes because a NaN is unequal to itself, and because == would let 0 and -0
            // pass as the same.
            ASSERT_EQ (std::memcmp (&fast->period, &plain->period, sizeof (float)), 0) << "call " << call;
            ASSERT_EQ (std::memcmp (&fast->coherence, &plain->coherence, sizeof (float)), 0)
                << "call " << call;
            ASSERT_EQ (std::memcmp (fast->workBuffer, plain->workBuffer, 64 * sizeof (float)), 0)
                << "call " << call;
            ASSERT_EQ (std::memcmp (fast->powerSpectrum, plain->powerSpectrum, 32 * sizeof (float)), 0)
                << "call " << call;
            // With no samples the vectors are empty and their data pointers may be null, which
            // memcmp must not be given.
            ASSERT_TRUE (n == 0 ||
                         std::memcmp (outFast.data(), outPlain.data(), size_t (n) * sizeof (float)) == 0)
                << "call " << call;
            ASSERT_EQ (fast->writeIndex, plain->writeIndex);
        }
    }
    // Detections of every kind happened along the way.
    EXPECT_GT (fast->period, 0.0f);
}
