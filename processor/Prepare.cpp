#include "processor/FaustPlugInAudioProcessor.h"

#include <cstdlib>
#include <cstring>

#if JUCE_LINUX
#include <unistd.h>
#endif

namespace
{
// JUCE's Linux MIDI makes virtual ports through the ALSA sequencer. Without one, each failed
// createNewDevice leaks the port record JUCE made for it, and prepare retries at every call: ask
// only when the sequencer device is there to be opened.
bool canCreateVirtualMidiPort()
{
#if JUCE_LINUX
    return ::access ("/dev/snd/seq", R_OK | W_OK) == 0;
#else
    return true;
#endif
}
} // namespace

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
    if (midiOutput == nullptr && canCreateVirtualMidiPort())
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
