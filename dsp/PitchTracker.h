#pragma once

#include <cstdint>

// Autocorrelation pitch tracker over a 64-sample ring, analysing every 8 samples.
struct PitchTracker
{
    float* inputRing;     // frameSize entries; writeIndex is the next (and oldest) slot
    float* workBuffer;    // 2 * frameSize entries: frame, spectrum, then normalised autocorrelation
    float* powerSpectrum; // frameSize / 2 bins of the last analysed frame
    float* lagWeights;    // frameSize entries, 5 .. 53 used
    int32_t writeIndex;
    int32_t frameSize;
    int32_t overlap;
    int32_t peakLag;
    float period;    // in input samples; 0 until the first detection
    float coherence; // interpolated autocorrelation peak height; 0 until the first detection
    float lagBias;
    float rmsFloor;
};

// Returns a new tracker ready for analysis, or nullptr when memory cannot be had.
PitchTracker* pitchTrackerCreate();

// Empties the ring and restarts the write position; the last period and coherence stay.
void pitchTrackerInit (PitchTracker* tracker);

// Analyses the ring if writeIndex sits on a hop boundary, then stores the n input samples.
void pitchTrackerProcess (PitchTracker* tracker, const float* in, float* out, int n);

// Frees the record and its buffers; accepts nullptr.
void pitchTrackerDestroy (PitchTracker* tracker);

struct PitchTrackerDeleter
{
    void operator() (PitchTracker* tracker) const { pitchTrackerDestroy (tracker); }
};
