#pragma once

#include <faust/dsp/dsp.h>
#include <faust/gui/UI.h>
#include <faust/gui/meta.h>
#include <faust/gui/MapUI.h>

#include "dsp/LanczosResampler.h"
#include "dsp/StringAnalyser.h"

#include <array>
#include <string>
#include <vector>

using base_dsp = dsp;

// The analysis DSP: 8 inputs, 2 outputs. Inputs 0 and 1 pass through; inputs 2 .. 7 carry the
// strings In_1 .. In_6, each lowpassed, decimated and pitch-tracked per block, with three
// envelope followers per sample.
//
// Per-string arrays below are indexed like `analysers`: 0 = In_6 (input 7) ... 5 = In_1 (input 2).
class mydsp : public base_dsp
{
public:
    static constexpr int numStrings = 6;

    using TrackerFactory = PitchTracker* (*) ();

    // The factory is only replaced by tests that need a tracker which cannot be made.
    explicit mydsp (TrackerFactory makeTracker = pitchTrackerCreate);
    ~mydsp() override;

    mydsp (const mydsp&) = delete;
    mydsp& operator= (const mydsp&) = delete;

    int getNumInputs() override;
    int getNumOutputs() override;
    void buildUserInterface (UI* ui_interface) override;
    int getSampleRate() override;
    void init (int sample_rate) override;
    void instanceInit (int sample_rate) override;
    void instanceConstants (int sample_rate) override;
    void instanceResetUserInterface() override;
    void instanceClear() override;
    mydsp* clone() override;
    void metadata (Meta* m) override;
    void compute (int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs) override;
    void compute (double date_usec, int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs) override;

    // Input channel, decimation factor and requested lowpass cutoff of analyser s.
    static int inputChannel (int s) { return 7 - s; }
    static int decimation (int s) { return s < 2 ? 16 : 8; }
    static float requestedCutoff (int s);

    // Sample-rate constants.
    int sampleRate = 0;
    float clampedRate = 0.0f;
    float samplePeriod = 0.0f;
    float rmsPole = 0.0f;
    float rmsWeight = 0.0f;

    // Control cells. The control maps, host parameters and saved state all point at these.
    float bendRange = 0.0f;
    float brightness = 0.0f;
    float lowVelocityCut = 0.0f;
    float pressure = 0.0f;

    float envelopeSensitivity[numStrings] = {};
    float pluckSensitivity[numStrings] = {};
    float ampSmoothing[numStrings] = {};
    float amplitude[numStrings] = {}; // bargraph
    float amp2Speed[numStrings] = {};
    float amp2[numStrings] = {}; // bargraph
    float amp3Speed[numStrings] = {};
    float amp3[numStrings] = {}; // bargraph
    float coherence[numStrings] = {};
    float freqSmoothing[numStrings] = {};
    float freq[numStrings] = {};
    float gain[numStrings] = {};

    // Previous outputs of each string's one-pole smoothers.
    float amp3State[numStrings] = {};
    float amp2State[numStrings] = {};
    float rmsState[numStrings] = {};
    float amplitudeState[numStrings] = {};

    // Filled by instanceConstants; compute publishes "freq" and "coherence" through it.
    MapUI controlMap;

    std::array<StringAnalyser, numStrings> analysers;

private:
    void resetNonFiniteStates (int s);
    void publish (const std::string& path, float value);

    // Lane of analyser s in the block's interleaved copy (see compute).
    static int laneOf (int s) { return s < 2 ? s + 4 : s - 2; }

    // A follower pole, recomputed only when its time constant or the sample period changes.
    struct CachedPole
    {
        bool valid = false;
        float lastSeconds = 0.0f;
        float lastPeriod = 0.0f;
        float pole = 0.0f;

        float get (float seconds, float period);
    };
    CachedPole amp3Poles[numStrings], amp2Poles[numStrings], amplitudePoles[numStrings];

    // Built once so that publishing by path allocates nothing per block.
    std::array<std::string, numStrings> freqPaths;
    std::array<std::string, numStrings> coherencePaths;

    LanczosWeightCache resamplerWeights;

    // Receives the trackers' per-sample output, which nothing reads; only ever grows.
    std::vector<float> trackerScratch;

    // The block's strings interleaved, eight floats a sample; only ever grows.
    std::vector<float> laneBuffer;
};
