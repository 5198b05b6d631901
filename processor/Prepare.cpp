#include "processor/FaustPlugInAudioProcessor.h"

#include <cstdlib>
#include <cstring>

void FaustPlugInAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // Reads the latency a DSP may declare in its metadata; -1 stands for "not declared".
    struct LatencyMeta : public Meta
    {
        float frames = -1.0f;
        float seconds = -1.0f;

        ~LatencyMeta() override = default;

        void declare (const char* key, const char* value) override
        {
            if (std::strcmp (key, "latency_frames") == 0 || std::strcmp (key, "latency_samples") == 0)
                frames = (float) std::atof (value);
            else if (std::strcmp (key, "latency_sec") == 0)
                seconds = (float) std::atof (value);
        }
    };

    firstCall.exchange (true);
    adapterBufferSize = juce::jmax (4096, samplesPerBlock);

    dsp->instanceConstants ((int) sampleRate);
    dsp->instanceClear();
    // A fresh map: MapUI appends every registration to a path list it never trims, so registering into
    // the old one would grow it, and the cost of its short-name pass, at every prepare.
    controlMap = MapUI();
    dsp->buildUserInterface (&controlMap);

    // Once per processor; a failed attempt (no MIDI service) is tried again at the next prepare.
    if (midiOutput == nullptr)
    {
        midiOutput = juce::MidiOutput::createNewDevice ("Hextune MPE OUT");
        if (midiOutput != nullptr)
            midiOutput->startBackgroundThread();
    }

    LatencyMeta latency;
    dsp->metadata (&latency);

    int chosenLatency = -1;
    if (latency.frames > 0.0f)
        chosenLatency = (int) latency.frames;
    else if (latency.seconds > 0.0f)
        chosenLatency = (int) ((double) latency.seconds * sampleRate);

    if (chosenLatency >= 0 && chosenLatency != getLatencySamples())
        setLatencySamples (chosenLatency);

    magicState.prepareToPlay (sampleRate, samplesPerBlock);
    outputLevel->setupSource (getMainBusNumOutputChannels(), sampleRate, 500);
}
