/*
 * Estimates the period of a signal from the autocorrelation of its last 64 samples.
 * pitchTrackerProcess feeds a ring buffer and, at every hop boundary a call starts on, runs
 * analyse, which goes from samples to power spectrum to normalised correlation, picks the best
 * weighted peak and refines it between lags. workBuffer is the shared stage: it holds both
 * transforms in turn, then the correlation curve that later calls copy to their output.
 * pitchTrackerCreate has to come first, and pitchTrackerDestroy releases the tracker with its
 * buffers.
 */
#include "dsp/PitchTracker.h"

#include "dsp/FastHartleyTransform.h"
#include "dsp/FloatLanes.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#if HEXTUNE_SSE2
#include <xmmintrin.h>
#endif

namespace
{
// Grows or shrinks a buffer keeping its old contents, like the C allocator's realloc.
float* resizeBuffer (float* buffer, int count)
{
    // When realloc fails the old block is still allocated, so it is returned and not lost. A
    // failed first allocation therefore gives null, which pitchTrackerCreate checks.
    auto* resized = static_cast<float*> (std::realloc (buffer, size_t (count) * sizeof (float)));
    return resized != nullptr ? resized : buffer;
}

// One past the longest lag examined: 64 * 0.85 = 54.4, cut to 54.
int lagLimit (const PitchTracker& t)
{
    return int (float (t.frameSize) * 0.85f);
}
} // namespace

PitchTracker* pitchTrackerCreate()
{
    auto* t = static_cast<PitchTracker*> (std::malloc (sizeof (PitchTracker)));
    if (t == nullptr)
        return nullptr;

    // malloc runs no constructors, so the fields need values here. The buffer pointers must be
    // null before pitchTrackerInit passes them to realloc, and lagBias must be set before it
    // computes the weights.
    t->peakLag = 0;
    t->writeIndex = 0;
    t->period = 0.0f;
    t->coherence = 0.0f;
    t->rmsFloor = 0.0f;
    t->inputRing = nullptr;
    t->workBuffer = nullptr;
    t->powerSpectrum = nullptr;
    t->lagWeights = nullptr;
    t->lagBias = 0.2f;
    pitchTrackerInit (t);
    t->overlap = 8;

    // A tracker without its buffers cannot analyse; the caller treats it like no tracker.
    if (t->inputRing == nullptr || t->workBuffer == nullptr || t->powerSpectrum == nullptr ||
        t->lagWeights == nullptr)
    {
        pitchTrackerDestroy (t);
        return nullptr;
    }
    return t;
}

// Sets the frame size, clears the history and computes the lag weights. It leaves overlap and the
// last results as they are.
void pitchTrackerInit (PitchTracker* t)
{
    t->frameSize = 64;
    const int size = t->frameSize;

    t->inputRing = resizeBuffer (t->inputRing, size);
    t->workBuffer = resizeBuffer (t->workBuffer, 2 * size);
    t->powerSpectrum = resizeBuffer (t->powerSpectrum, size / 2);
    t->lagWeights = resizeBuffer (t->lagWeights, size);
    // These two buffers are written below; the other two are only allocated here.
    if (t->inputRing == nullptr || t->lagWeights == nullptr)
        return;
    std::memset (t->inputRing, 0, size_t (size) * sizeof (float));

    const int limit = lagLimit (*t);
    // Scales the logarithm so that the penalty would reach lagBias at lag = limit. With a bias of
    // 0.2, lag 5 weighs 1 and lag 53 about 0.80, which favours the shorter of two similar peaks.
    // Lags below 5 weigh 0 and so cannot be chosen.
    const float g = t->lagBias / logf (float (limit - 4));
    for (int lag = 0; lag < 5; ++lag)
        t->lagWeights[lag] = 0.0f;
    for (int lag = 5; lag < limit; ++lag)
        t->lagWeights[lag] = 1.0f - float (std::log (double (lag - 4))) * g;

    t->writeIndex = 0;
}

// Accepts null, and a tracker with some buffers missing, because free ignores null pointers.
void pitchTrackerDestroy (PitchTracker* t)
{
    if (t == nullptr)
        return;
    std::free (t->inputRing);
    std::free (t->workBuffer);
    std::free (t->powerSpectrum);
    std::free (t->lagWeights);
    std::free (t);
}

namespace
{
constexpr int frameLength = 64; // pitchTrackerInit always makes frames of 64

void analyse (PitchTracker& t)
{
    constexpr int size = frameLength;
    constexpr int transformSize = 2 * size;
    const int limit = lagLimit (t);
    float* const work = t.workBuffer;

    // The frame, oldest sample first.
    float x[size];
    // The next position to be written holds the oldest sample. With writeIndex = 8, ring entries 8
    // to 63 become x[0] to x[55] and entries 0 to 7 follow.
    const int oldest = t.writeIndex;
    std::memcpy (x, t.inputRing + oldest, size_t (size - oldest) * sizeof (float));
    std::memcpy (x + (size - oldest), t.inputRing, size_t (oldest) * sizeof (float));

    // Squaring the spectrum turns this factor into 1 / 128, just what two unscaled transforms of
    // 128 points require, so the second one yields the plain correlation sums.
    const float inputScale = 1.0f / sqrtf (float (transformSize));
    for (int i = 0; i < size; ++i)
        work[i] = x[i] * inputScale;
    // Zero padding to twice the length keeps the circular correlation from wrapping the frame's
    // end onto its start.
    for (int i = size; i < transformSize; ++i)
        work[i] = 0.0f;

    fastHartleyTransform (work, transformSize);

    // Each pair j, 128 - j goes on its own: split into the real spectrum's halves, take the
    // power, keep the first bins, then mirror the power spectrum for the second transform.
    work[0] = work[0] * work[0];
    work[size] = work[size] * work[size];
    t.powerSpectrum[0] = work[0];
    auto pair = [work] (int j)
    {
        const float a = work[j];
        const float b = work[transformSize - j];
        const float odd = (a - b) * 0.5f;
        const float even = (a + b) * 0.5f;
        // Equals (a * a + b * b) / 2: for a = 3 and b = 1, even is 2, odd is 1 and the power is 5.
        const float power = even * even + odd * odd;
        work[transformSize - j] = power - 0.0f;
        work[j] = power + 0.0f;
        return power;
    };
    int j = 1;
#if HEXTUNE_SSE2
    // Four pairs at a time; the b side runs backwards through the buffer.
    for (; j + 4 <= size; j += 4)
    {
        const __m128 a = _mm_loadu_ps (work + j);
        // Loads the four mirrored bins ending at 128 - j, which the shuffle reverses to line up
        // with j to j + 3. For j = 1 these are bins 124 to 127.
        const __m128 bReversed = _mm_loadu_ps (work + transformSize - j - 3);
        const __m128 b = _mm_shuffle_ps (bReversed, bReversed, _MM_SHUFFLE (0, 1, 2, 3));
        const __m128 half = _mm_set1_ps (0.5f);
        const __m128 odd = _mm_mul_ps (_mm_sub_ps (a, b), half);
        const __m128 even = _mm_mul_ps (_mm_add_ps (a, b), half);
        const __m128 power = _mm_add_ps (_mm_mul_ps (even, even), _mm_mul_ps (odd, odd));
        const __m128 zero = _mm_setzero_ps();
        const __m128 mirrored = _mm_sub_ps (power, zero);
        _mm_storeu_ps (work + transformSize - j - 3,
                       _mm_shuffle_ps (mirrored, mirrored, _MM_SHUFFLE (0, 1, 2, 3)));
        _mm_storeu_ps (work + j, _mm_add_ps (power, zero));
    }
#endif
    for (; j < size; ++j)
        pair (j);
    // A power is never -0, so adding 0 left it as it was: the first bins are still in place.
    std::memcpy (t.powerSpectrum + 1, work + 1, size_t (size / 2 - 1) * sizeof (float));

    // The mirrored input cancels the sine terms, so this transform gives the autocorrelation, with
    // lag k in work[k].
    fastHartleyTransform (work, transformSize);

    // Normalise by the energy of the two overlapping parts of the frame at each lag.
    const float r0 = work[0];
    work[0] = 1.0f;
    // q * q is the energy of a 64-sample frame at the rms floor: a floor of 0.01 gives 0.08
    // squared, or 64 * 0.0001 = 0.0064. Quieter frames are divided by this larger energy, which
    // lowers their peaks.
    const float q = float (double (t.rmsFloor) / std::sqrt (1.0 / double (size)));
    const float minEnergy = q * q;
    const float energy = minEnergy > r0 ? minEnergy : r0;

    float squares[size];
    for (int i = 0; i < size; ++i)
        squares[i] = x[i] * x[i];
    float overlapEnergy[size];
    int tau = 1;
#if HEXTUNE_SSE2
    for (; tau + 4 <= limit; tau += 4)
    {
        const __m128 head = _mm_loadu_ps (squares + tau - 1);
        const __m128 tailReversed = _mm_loadu_ps (squares + size - tau - 3);
        const __m128 tail = _mm_shuffle_ps (tailReversed, tailReversed, _MM_SHUFFLE (0, 1, 2, 3));
        _mm_storeu_ps (overlapEnergy + tau, _mm_add_ps (head, tail));
    }
#endif
    // Moving to lag tau drops one sample from each of the overlapping parts: x[tau - 1] from the
    // later part and x[size - tau] from the earlier.
    for (; tau < limit; ++tau)
        overlapEnergy[tau] = squares[tau - 1] + squares[size - tau];
    float divisor[size];
    double m = 2.0 * double (energy);
    for (int lag = 1; lag < limit; ++lag)
    {
        // m is the summed energy of both parts, reduced lag by lag, so the order of this loop
        // matters. For a frame of ones it falls from 128 to 126 at lag 1; the divisor is 63, the
        // correlation is 63 and the result is 1.
        m -= double (overlapEnergy[lag]);
        divisor[lag] = float (m) * 0.5f;
    }
    for (int lag = 1; lag < limit; ++lag)
        work[lag] = work[lag] / divisor[lag];
    for (int lag = limit; lag < size; ++lag)
        work[lag] = 0.0f;

    const float* nac = work;

    // Peaks before the first negative value belong to the zero-lag lobe.
    int firstNegative = 0;
    for (int lag = 1; lag < limit; ++lag)
    {
        if (nac[lag] < 0.0f)
        {
            firstNegative = lag;
            break;
        }
    }
    // Without a negative value, or with no room for a peak after it, there is no usable period.
    // peakLag = 0 reports this, while period and coherence keep their earlier values.
    if (firstNegative == 0 || firstNegative >= limit - 1)
    {
        t.peakLag = 0;
        return;
    }

    float best = 0.0f;
    int bestLag = 0;
    for (int lag = firstNegative; lag <= limit - 2; ++lag)
    {
        // The mixed comparisons take a flat top once, at its last lag, and make den below greater
        // than 0.
        if (nac[lag] >= nac[lag - 1] && nac[lag] > nac[lag + 1])
        {
            const float d = nac[lag + 1] - nac[lag - 1];
            const float den = ((nac[lag] + nac[lag]) - nac[lag - 1]) - nac[lag + 1];
            // Height of the parabola through the three points, times the lag weight. Values 0.5,
            // 0.8 and 0.6 give d = 0.1, den = 0.5 and a height of 0.8025.
            const float score = ((d * 0.125f * d) / den + nac[lag]) * t.lagWeights[lag];
            if (score > best)
            {
                best = score;
                bestLag = lag;
            }
        }
    }
    t.peakLag = bestLag;
    if (bestLag == 0)
        return;

    const int lag = bestLag;
    const float d = nac[lag + 1] - nac[lag - 1];
    const float den = ((nac[lag] + nac[lag]) - nac[lag - 1]) - nac[lag + 1];
    // The parabola's top lies at most half a lag from the peak: the values above give an offset of
    // 0.1, so lag 20 would become 20.1.
    float period = ((nac[lag + 1] - nac[lag - 1]) * 0.5f) / den + float (lag);

    // Short periods fall between the coarse lags; the spectrum peak places them better.
    if (period < 8.0f && period >= 4.0f)
    {
        float* spectrum = t.powerSpectrum;
        const double centreBin = double (float (transformSize) / period);
        // Searches from 0.8 to 1.25 times the expected bin. A period of 6.4 gives bin 20, so lo =
        // 16 and hi = 25, with hi itself excluded. The limits keep b - 1 and b + 1 inside the 32
        // stored bins.
        int lo = int (0.8 * centreBin + 0.5);
        int hi = int (1.25 * centreBin + 0.5);
        if (lo < 2)
            lo = 1;
        if (hi > size / 2 - 1)
            hi = size / 2 - 1;

        float peak = 0.0f;
        int bin = 0;
        for (int b = lo; b < hi; ++b)
        {
            if (spectrum[b] >= spectrum[b - 1] && spectrum[b] > spectrum[b + 1] && spectrum[b] > peak)
            {
                peak = spectrum[b];
                bin = b;
            }
        }

        // Without a spectral peak the parabolic period stands.
        if (bin != 0)
        {
            // The parabola is fitted to magnitudes, not powers. Magnitudes 1, 3 and 2 around bin
            // 20 give delta = 0.5 / 3, and the period becomes 128 / 20.17, about 6.35.
            const float a1 = sqrtf (spectrum[bin - 1]);
            const float a2 = sqrtf (spectrum[bin]);
            const float a3 = sqrtf (spectrum[bin + 1]);
            const float delta = ((a3 - a1) * 0.5f) / (((a2 + a2) - a1) - a3);
            period = float (transformSize) / (float (bin) + delta);
        }
    }

    t.period = period;
    // The interpolated peak height without the lag weight; it uses the correlation peak even when
    // the period came from the spectrum.
    t.coherence = ((0.125f * d) * d) / den + nac[lag];
}
} // namespace

void pitchTrackerProcess (PitchTracker* t, const float* in, float* out, int n)
{
    // With a frame of 64 and an overlap of 8 the hop is 8. The mask test below needs the hop to be
    // a power of two.
    const int hop = t->frameSize / t->overlap;
    // Runs before this call's input is stored, so it sees earlier samples only, and at most once
    // per call whatever n is. A new tracker starts at index 0, so workBuffer is filled before the
    // loop first reads it.
    if ((t->writeIndex & (hop - 1)) == 0)
        analyse (*t);

    const int mask = t->frameSize - 1;
    for (int i = 0; i < n; ++i)
    {
        // The input is read before out[i] is written, so in and out may be the same buffer. What
        // goes out is the correlation curve, one lag per sample, not the signal.
        t->inputRing[t->writeIndex] = in[i];
        out[i] = t->workBuffer[t->writeIndex];
        t->writeIndex = (t->writeIndex + 1) & mask;
    }
}
