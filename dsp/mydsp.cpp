/*
 * Analyses six string signals block by block, giving each a pitch, a coherence value and three
 * envelope levels, while inputs 0 and 1 pass to the outputs. The strings are lowpassed together in
 * interleaved lanes, resampled in place and written back over their input channels, where the
 * pitch trackers read them. The followers then run over the same lanes, so the order of stages in
 * compute decides what each one sees. Results reach other code through the control cells.
 * instanceInit has to run before the first block, because it sets the rates, fills the control map
 * and gives the controls their defaults.
 */
#include "dsp/mydsp.h"

#include "dsp/FloatLanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Scratch room made at set-up so that usual block lengths never allocate on the audio thread.
constexpr size_t preparedScratchSize = 4096;

// Feedback factor of a one-pole smoother: exp(-T / tau). A time constant of practically zero gives
// 0, which avoids the division and makes the smoother follow its input at once. At 48 kHz, 0.01 s
// gives exp(-1 / 480), about 0.9979.
float timeConstantPole (float seconds, float samplePeriod)
{
    return std::fabs (seconds) < 1.1920929e-07f ? 0.0f : expf (-samplePeriod / seconds);
}

// 1 / ln 1000: turns a 60 dB decay time into a time constant.
constexpr float decayToTimeConstant = 0.14476483f;
} // namespace

mydsp::mydsp (TrackerFactory makeTracker)
{
    // A factory may return nullptr here; compute checks for it before using the tracker.
    for (auto& analyser : analysers)
    {
        analyser.tracker.reset (makeTracker());
        analyser.lowpass = ButterworthLowpass4::preset();
    }

    for (int s = 0; s < numStrings; ++s)
    {
        // These must spell the box labels of buildUserInterface, with MapUI's underscores for
        // spaces, or publish finds no cell. Index 0 becomes In_6 and index 5 becomes In_1.
        const std::string group = "/Hextune/Inputs/In_" + std::to_string (numStrings - s) + "/Analysis/";
        freqPaths[size_t (s)] = group + "freq";
        coherencePaths[size_t (s)] = group + "coherence";
    }
}

mydsp::~mydsp() = default;

float mydsp::requestedCutoff (int s)
{
    // Indexed like the analysers, so In_6 comes first. At 48 kHz the first two strings are
    // decimated to 3000 Hz and the rest to 6000 Hz; their highest cutoffs, 400 and 1200, lie below
    // the half rates of 1500 and 3000. s is not range-checked.
    static constexpr float cutoffs[numStrings] = { 300.0f, 400.0f, 525.0f, 700.0f, 885.0f, 1200.0f };
    return cutoffs[s];
}

int mydsp::getNumInputs()
{
    return 8;
}

int mydsp::getNumOutputs()
{
    return 2;
}

// Hands out pointers to this object's members, so the object must outlive the ui. The nesting of
// boxes forms the control paths, so every open needs its close and a renamed box changes the paths
// below it.
void mydsp::buildUserInterface (UI* ui)
{
    ui->openVerticalBox ("Hextune");
    ui->addHorizontalSlider ("Bend Range", &bendRange, 48.0f, 1.0f, 48.0f, 1.0f);
    ui->addHorizontalSlider ("Brightness", &brightness, 1.0f, 0.0f, 1.0f, 1.0f);
    ui->openVerticalBox ("Inputs");

    for (int k = 1; k <= numStrings; ++k)
    {
        // Labels count from 1 while cells run the other way: "In 1" uses index 5 and "In 6" index
        // 0.
        const int s = numStrings - k;
        const std::string stringLabel = "In " + std::to_string (k);
        const std::string gainLabel = "gain" + std::to_string (k);

        ui->openHorizontalBox (stringLabel.c_str());
        ui->declare (nullptr, "1", "");
        ui->openHorizontalBox ("Analysis");
        ui->addHorizontalSlider ("Envelope Sensitivity", &envelopeSensitivity[s], 0.1f, 0.0f, 1.0f, 0.01f);
        ui->addHorizontalSlider ("Pluck Sensitivity", &pluckSensitivity[s], 0.78f, 0.0f, 0.97f, 0.01f);
        ui->declare (&ampSmoothing[s], "0", "");
        ui->declare (&ampSmoothing[s], "style", "knob");
        ui->addHorizontalSlider ("amp smoothing", &ampSmoothing[s], 0.01f, 0.0f, 1.0f, 0.001f);
        ui->declare (&amplitude[s], "1", "");
        ui->declare (&amplitude[s], "style", "numerical");
        ui->addHorizontalBargraph ("Amplitude", &amplitude[s], 0.0f, 1.0f);
        ui->declare (&amp2Speed[s], "style", "knob");
        ui->addVerticalSlider ("amp2 speed", &amp2Speed[s], 0.1f, 0.0f, 1.0f, 0.01f);
        ui->declare (&amp2[s], "style", "numerical");
        ui->addHorizontalBargraph ("amp2", &amp2[s], 0.0f, 1.0f);
        ui->declare (&amp3Speed[s], "style", "knob");
        ui->addVerticalSlider ("amp3 speed", &amp3Speed[s], 0.13f, 0.0f, 1.0f, 0.01f);
        ui->declare (&amp3[s], "style", "numerical");
        ui->addHorizontalBargraph ("amp3", &amp3[s], 0.0f, 1.0f);
        // Hidden because compute writes this cell, and freq below, after each tracker run; they
        // are results although registered as entries.
        ui->declare (&coherence[s], "hidden", "1");
        ui->addNumEntry ("coherence", &coherence[s], 0.0f, 0.0f, 1.0f, 0.01f);
        ui->declare (&freqSmoothing[s], "style", "knob");
        ui->addHorizontalSlider ("freq smoothing", &freqSmoothing[s], 0.001f, 0.0f, 1.0f, 0.001f);
        ui->declare (&freq[s], "hidden", "1");
        ui->addNumEntry ("freq", &freq[s], 110.0f, 20.0f, 1200.0f, 0.01f);
        ui->closeBox();
        ui->addVerticalSlider (gainLabel.c_str(), &gain[s], 1.0f, 0.0f, 10.0f, 0.01f);
        ui->closeBox();
    }

    ui->closeBox();
    ui->addHorizontalSlider ("Low Velocity Cut", &lowVelocityCut, 10.0f, 0.0f, 127.0f, 1.0f);
    ui->addHorizontalSlider ("Pressure", &pressure, 1.0f, 0.0f, 1.0f, 1.0f);
    ui->closeBox();
}

int mydsp::getSampleRate()
{
    return sampleRate;
}

void mydsp::init (int sample_rate)
{
    instanceInit (sample_rate);
}

// Returns the controls to their defaults as well as clearing the followers; instanceConstants
// alone assigns no control cell.
void mydsp::instanceInit (int sample_rate)
{
    instanceConstants (sample_rate);
    instanceResetUserInterface();
    instanceClear();
}

void mydsp::instanceConstants (int sample_rate)
{
    sampleRate = sample_rate;
    // Keeps the divisions below finite: a rate of 0 or less counts as 1, and anything above 192000
    // as 192000. sampleRate itself stays unclamped for the lowpasses and the pitch calculation.
    clampedRate = std::min (192000.0f, float (std::max (1, sample_rate)));
    samplePeriod = 1.0f / clampedRate;
    rmsPole = expf (-69.07755f / clampedRate); // 60 dB decay in 0.1 s
    // Weight and pole add up to 1, so a steady input settles at its own level. At 48 kHz they are
    // about 0.00144 and 0.99856.
    rmsWeight = 1.0f - rmsPole;

    // MapUI keeps every registration in a list it never trims, so re-registering into the old map
    // would grow it, and the cost of its short-name pass, at every prepare.
    controlMap = MapUI();
    buildUserInterface (&controlMap);

    const float sr = float (sample_rate);
    for (int s = 0; s < numStrings; ++s)
    {
        auto& analyser = analysers[size_t (s)];
        analyser.lowpass.setSampleRate (sr);
        analyser.lowpass.setCutoff (requestedCutoff (s));
        // The tracker's last period and coherence survive this, so they are published again until
        // a new detection replaces them.
        if (analyser.tracker != nullptr)
            pitchTrackerInit (analyser.tracker.get());
    }

    // Room for 4096 frames, or 32768 floats in the lanes. A longer block makes compute grow the
    // buffers once, and they keep that size.
    if (trackerScratch.size() < preparedScratchSize)
        trackerScratch.resize (preparedScratchSize);
    if (laneBuffer.size() < preparedScratchSize * FloatLanes::size)
        laneBuffer.resize (preparedScratchSize * FloatLanes::size);
}

// The values repeat the defaults passed in buildUserInterface, so change both together. The
// bargraph cells are left alone.
void mydsp::instanceResetUserInterface()
{
    bendRange = 48.0f;
    brightness = 1.0f;
    lowVelocityCut = 10.0f;
    pressure = 1.0f;
    for (int s = 0; s < numStrings; ++s)
    {
        envelopeSensitivity[s] = 0.1f;
        pluckSensitivity[s] = 0.78f;
        ampSmoothing[s] = 0.01f;
        amp2Speed[s] = 0.1f;
        amp3Speed[s] = 0.13f;
        coherence[s] = 0.0f;
        freqSmoothing[s] = 0.001f;
        freq[s] = 110.0f;
        gain[s] = 1.0f;
    }
}

// Clears the envelope followers only; neither the lowpasses nor the trackers are touched here.
void mydsp::instanceClear()
{
    for (int s = 0; s < numStrings; ++s)
    {
        amp3State[s] = 0.0f;
        amp2State[s] = 0.0f;
        rmsState[s] = 0.0f;
        amplitudeState[s] = 0.0f;
    }
}

// The copy takes over no settings or state and uses the default tracker factory. The caller owns
// it and must initialise it.
mydsp* mydsp::clone()
{
    return new mydsp();
}

void mydsp::metadata (Meta*) {}

void mydsp::compute (double, int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    compute (count, inputs, outputs);
}

// Needs eight input channels that may be written to: channels 2 to 7 are overwritten with the
// processed strings. A negative count is treated as an empty block, which still publishes pitch
// and coherence.
void mydsp::compute (int count, FAUSTFLOAT** inputs, FAUSTFLOAT** outputs)
{
    const int frames = std::max (0, count);
    if (trackerScratch.size() < size_t (frames))
        trackerScratch.resize (size_t (frames));

    if (laneBuffer.size() < size_t (frames) * FloatLanes::size)
        laneBuffer.resize (size_t (frames) * FloatLanes::size);
    float* const lanes = laneBuffer.data();

    // The strings do not depend on each other, so each stage runs for all of them at once, one
    // lane per string, on a copy of the block with the strings interleaved: lanes 0 to 3 hold
    // the strings decimated by 8, lanes 4 and 5 those decimated by 16, and lanes 6 and 7 the
    // latter again, 16 samples on, so that two of their outputs can share one vector.
    ButterworthLowpass4* lowpasses[numStrings];
    float* stringChannels[numStrings];
    LaneChannels channels;
    for (int s = 0; s < numStrings; ++s)
    {
        // Strings sharing a decimation factor get neighbouring lanes: s = 0 and 1 go to lanes 4
        // and 5, s = 2 to 5 to lanes 0 to 3. Lowpasses are listed by lane, stringChannels by s.
        const int lane = laneOf (s);
        lowpasses[lane] = &analysers[size_t (s)].lowpass;
        stringChannels[s] = inputs[inputChannel (s)];
        channels.channels[lane] = stringChannels[s];
    }
    ButterworthLowpass4::processToLanes (lowpasses, channels, numStrings, frames, lanes);

    constexpr size_t stride = FloatLanes::size;
    for (int i = 0; i < frames; ++i)
    {
        // With 64 frames, row 10 takes its copy from row 26, while row 50 would need row 66 and
        // gets zero. This has to precede the resampling, which overwrites the rows being copied.
        const int later = i + 16;
        for (int l = 0; l < 2; ++l)
            lanes[size_t (i) * stride + 6 + size_t (l)] =
                later < frames ? lanes[size_t (later) * stride + 4 + size_t (l)] : 0.0f;
    }

    // The divisions round down, so 100 frames give 12 samples at factor 8 and 6 at factor 16. The
    // trackers' sample count below is computed the same way and must stay in step.
    lanczosResampleLanes (resamplerWeights.get (uint64_t (frames), uint64_t (frames) / 8), lanes, stride, 4);
    lanczosResampleLanePairs (resamplerWeights.get (uint64_t (frames), uint64_t (frames) / 16), lanes + 4,
                              stride, 16);

    // The channels get the result: decimated samples first, the lowpass output after them.
    {
        // Rows go back four at a time, then singly: 10 frames take two groups and two single rows.
        int i = 0;
        for (; i + 4 <= frames; i += 4)
        {
            FloatLanes x[4];
            for (int k = 0; k < 4; ++k)
                x[k] = FloatLanes::load (lanes + size_t (i + k) * FloatLanes::size);
            channels.scatterFour (i, x);
        }
        for (; i < frames; ++i)
            channels.scatter (i, FloatLanes::load (lanes + size_t (i) * FloatLanes::size));
    }

    for (int s = 0; s < numStrings; ++s)
    {
        auto& analyser = analysers[size_t (s)];
        const int factor = decimation (s);
        const uint64_t decimated = uint64_t (frames) / uint64_t (factor);
        // Reads the start of the channel just written back, so the scatter above must come first.
        const float* channel = stringChannels[s];

        float period = 0.0f;
        float clarity = 0.0f;
        if (PitchTracker* tracker = analyser.tracker.get())
        {
            pitchTrackerProcess (tracker, channel, trackerScratch.data(), int (decimated));
            period = tracker->period;
            clarity = tracker->coherence;
        }

        // The period counts decimated samples, so the rate is divided by the factor too: at 48 kHz
        // and factor 16, a period of 36.4 gives 48000 / 36.4 / 16, about 82.4 Hz. With a positive
        // sample rate, a period of 0 publishes infinity.
        const float scale = factor == 16 ? 0.0625f : 0.125f;
        publish (freqPaths[size_t (s)], (float (sampleRate) / period) * scale);
        publish (coherencePaths[size_t (s)], clarity);
    }

    if (frames > 0)
    {
        // Hosts may process in place; memcpy must not be given overlapping buffers, so a shared
        // channel is skipped.
        if (outputs[0] != inputs[0])
            std::memcpy (outputs[0], inputs[0], size_t (frames) * sizeof (float));
        if (outputs[1] != inputs[1])
            std::memcpy (outputs[1], inputs[1], size_t (frames) * sizeof (float));
    }

    // The followers of all strings run in lanes, one lane per string.
    alignas (16) float constants[8][FloatLanes::size] = {};
    // Lanes 6 and 7 belong to no string. Their zero gains, weights and states keep them out of the
    // followers, and nothing is copied back from them.
    alignas (16) float states[4][FloatLanes::size] = {};
    for (int s = 0; s < numStrings; ++s)
    {
        const int lane = laneOf (s);
        // The amp2 and amp3 speeds are 60 dB decay times and need converting: 0.1 s becomes a time
        // constant of about 0.0145 s. Amp smoothing is already a time constant.
        const float p3 = amp3Poles[s].get (amp3Speed[s] * decayToTimeConstant, samplePeriod);
        const float p2 = amp2Poles[s].get (amp2Speed[s] * decayToTimeConstant, samplePeriod);
        const float pa = amplitudePoles[s].get (ampSmoothing[s], samplePeriod);
        const float stringGain = gain[s];
        // Squared because the gain is applied to the squared signal: a gain of 2 multiplies power
        // by 4.
        const float g2 = stringGain * stringGain;
        constants[0][lane] = p3;
        constants[1][lane] = p2;
        constants[2][lane] = pa;
        constants[3][lane] = g2;
        constants[4][lane] = g2 * rmsWeight;
        constants[5][lane] = 1.0f - p3;
        constants[6][lane] = 1.0f - p2;
        constants[7][lane] = 1.0f - pa;
        states[0][lane] = amp3State[s];
        states[1][lane] = amp2State[s];
        states[2][lane] = rmsState[s];
        states[3][lane] = amplitudeState[s];
    }

    {
        const auto p3 = FloatLanes::load (constants[0]), p2 = FloatLanes::load (constants[1]);
        const auto pa = FloatLanes::load (constants[2]), g2 = FloatLanes::load (constants[3]);
        const auto gw = FloatLanes::load (constants[4]), w3 = FloatLanes::load (constants[5]);
        const auto w2 = FloatLanes::load (constants[6]), wa = FloatLanes::load (constants[7]);
        alignas (16) float poleLanes[FloatLanes::size];
        for (float& p : poleLanes)
            p = rmsPole;
        const auto pole = FloatLanes::load (poleLanes);
        auto a3 = FloatLanes::load (states[0]), a2 = FloatLanes::load (states[1]);
        auto ms = FloatLanes::load (states[2]), level = FloatLanes::load (states[3]);

        // Advances every string by one sample. a3 and a2 smooth the power and get their root after
        // the loop; level smooths the root of ms, so ms must be updated first. A steady 0.5 with
        // gain 2 has a power of 1, and all three levels settle at 1.
        auto step = [&] (FloatLanes x)
        {
            const auto x2 = x * x;
            const auto u = g2 * x2;
            a3 = u * w3 + a3 * p3;
            a2 = u * w2 + a2 * p2;
            ms = x2 * gw + ms * pole;
            level = sqrt (ms) * wa + level * pa;
        };

        // The lanes were resampled in place, so the first rows hold decimated samples; moving this
        // loop above the resampling would change the envelopes.
        for (int i = 0; i < frames; ++i)
            step (FloatLanes::load (lanes + size_t (i) * FloatLanes::size));

        a3.store (states[0]);
        a2.store (states[1]);
        ms.store (states[2]);
        level.store (states[3]);
    }

    for (int s = 0; s < numStrings; ++s)
    {
        const int lane = laneOf (s);
        amp3State[s] = states[0][lane];
        amp2State[s] = states[1][lane];
        rmsState[s] = states[2][lane];
        amplitudeState[s] = states[3][lane];
        // An empty block leaves the displayed levels as they were.
        if (frames > 0)
        {
            // Only the last sample's values stay visible between blocks.
            amp3[s] = sqrtf (amp3State[s]);
            amp2[s] = sqrtf (amp2State[s]);
            amplitude[s] = amplitudeState[s];
        }
        resetNonFiniteStates (s);
    }
}

// Stores the value as it is in a cell that is found; the ranges given in buildUserInterface are
// not applied.
void mydsp::publish (const std::string& path, float value)
{
    // The map's own full-path look-up, done once; a missing path goes the map's way, with its
    // message on standard error.
    auto& paths = controlMap.getFullpathMap();
    const auto found = paths.find (path);
    if (found != paths.end())
        *found->second = value;
    else
        controlMap.setParamValue (path, value);
}

// Compares bit patterns, so a NaN setting matches itself and is not recalculated each block. The
// valid flag forces the first calculation even if the arguments equal the initial zeros.
float mydsp::CachedPole::get (float seconds, float period)
{
    if (!valid || std::memcmp (&seconds, &lastSeconds, sizeof (float)) != 0 ||
        std::memcmp (&period, &lastPeriod, sizeof (float)) != 0)
    {
        lastSeconds = seconds;
        lastPeriod = period;
        pole = timeConstantPole (seconds, period);
        valid = true;
    }
    return pole;
}

// A NaN or infinity in a recursive filter would feed back into each later sample. Clearing it at
// the end of the block lets the next one start from zero.
void mydsp::resetNonFiniteStates (int s)
{
    analysers[size_t (s)].lowpass.resetNonFiniteState();
    for (float* state : { &amp3State[s], &amp2State[s], &rmsState[s], &amplitudeState[s] })
        if (!std::isfinite (*state))
            *state = 0.0f;
}
