#include "processor/FaustPlugInAudioProcessor.h"

#include "processor/AdaptedDsp.h"
#include "processor/ControlPaths.h"

#include <cmath>

namespace
{
// A detected pitch counts only strictly inside its string's window; indexed by string minus one.
struct FrequencyWindow
{
    float low;
    float high;
};

constexpr std::array<FrequencyWindow, 6> windows{ {
    { 245.0f, 1200.0f }, // In 1, high E
    { 194.0f, 885.0f },
    { 145.0f, 700.0f },
    { 109.0f, 525.0f },
    { 81.0f, 400.0f },
    { 59.0f, 300.0f }, // In 6, low E
} };

constexpr double unvoicedBelow = 0.78;
constexpr double voicedAbove = 0.98;
// amp2 and amp3 differ by more than this while the string's envelope moves.
constexpr double envelopeMoving = 0.0001;
// Level messages go out only when the level moved by more than this.
constexpr float levelStep = 2.0f;

// The wheel's dead band narrows as the string gets louder, where pitch estimates are steadier.
int wheelDeadBand (float level)
{
    if (level <= 3.0f)
        return 150;
    if (level <= 10.0f)
        return 70;
    if (level <= 40.0f)
        return 20;
    return 10;
}

// String k sends on channel 8 - k: string 6 on 2 ... string 1 on 7; channel 1 stays free.
int channelOf (int string)
{
    return 8 - string;
}
} // namespace

void FaustPlugInAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer,
                                              juce::MidiBuffer& midiMessages)
{
    process (buffer, midiMessages);
    outputLevel->pushSamples (buffer);
}

void FaustPlugInAudioProcessor::processBlock (juce::AudioBuffer<double>& buffer,
                                              juce::MidiBuffer& midiMessages)
{
    process (buffer, midiMessages);
}

template <typename SampleType>
void FaustPlugInAudioProcessor::process (juce::AudioBuffer<SampleType>& buffer,
                                         juce::MidiBuffer& midiMessages)
{
    const juce::ScopedNoDenormals noDenormals;

    if (firstCall.exchange (false))
        adaptDsp();

    runDsp (buffer);
    silenceExtraOutputs (buffer);

    for (int string = numStrings; string >= 1; --string)
        convertString (string, midiMessages);
}

void FaustPlugInAudioProcessor::adaptDsp()
{
    // Start from the bare DSP each time, so a layout with more channels than the last one gets
    // them back instead of an adapter that still feeds silence.
    if (auto* adapted = dynamic_cast<AdaptedDsp*> (dsp.get()))
        dsp = adapted->releaseBareDsp();

    maxComputeSamples = std::numeric_limits<int>::max();

    const auto doubleProcessing = getProcessingPrecision() == doublePrecision;
    const auto wantsDoubleAdapter = supportsDoublePrecisionProcessing() && !doubleProcessing;
    const auto wantsFloatAdapter = !supportsDoublePrecisionProcessing() && doubleProcessing;
    const auto inputs = getTotalNumInputChannels();
    const auto outputs = getTotalNumOutputChannels();
    const auto wantsChannelAdapter = dsp->getNumInputs() > inputs || dsp->getNumOutputs() > outputs;

    if (!(wantsDoubleAdapter || wantsFloatAdapter || wantsChannelAdapter))
        return;

    auto adapted = std::make_unique<AdaptedDsp> (std::move (dsp));
    if (wantsDoubleAdapter)
        adapted->addSampleAdapter<double, float>();
    else if (wantsFloatAdapter)
        adapted->addSampleAdapter<float, double>();

    if (adapted->getNumInputs() > inputs || adapted->getNumOutputs() > outputs)
        adapted->addChannelAdapter (inputs, outputs, adapterBufferSize);

    maxComputeSamples = adapted->getMaxBlockSize();
    dsp = std::move (adapted);
}

template <typename SampleType> void FaustPlugInAudioProcessor::runDsp (juce::AudioBuffer<SampleType>& buffer)
{
    const auto numSamples = buffer.getNumSamples();
    auto* const* channels = buffer.getArrayOfWritePointers();

    // In place: the same channel array is the DSP's inputs and outputs.
    if (numSamples <= maxComputeSamples)
    {
        auto** samples = const_cast<FAUSTFLOAT**> (reinterpret_cast<FAUSTFLOAT* const*> (channels));
        dsp->compute (-1.0, numSamples, samples, samples);
        return;
    }

    // A block longer than the adapters' buffers runs in pieces, so nothing is read or written past
    // them. The DSP touches at most its eight inputs, so that many channel pointers suffice.
    constexpr int maxPieceChannels = 16;
    std::array<SampleType*, maxPieceChannels> piece{};
    const auto numChannels = juce::jmin (buffer.getNumChannels(), maxPieceChannels);

    for (int start = 0; start < numSamples; start += maxComputeSamples)
    {
        for (int c = 0; c < numChannels; ++c)
            piece[(size_t) c] = channels[c] + start;

        auto** samples = reinterpret_cast<FAUSTFLOAT**> (piece.data());
        dsp->compute (-1.0, juce::jmin (maxComputeSamples, numSamples - start), samples, samples);
    }
}

template <typename SampleType>
void FaustPlugInAudioProcessor::silenceExtraOutputs (juce::AudioBuffer<SampleType>& buffer)
{
    // Working in place, device outputs past the DSP's own still hold the string inputs they shared a
    // channel with (or whatever the DSP left there); they carry silence instead.
    const auto outputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());
    for (int c = dsp->getNumOutputs(); c < outputs; ++c)
        buffer.clear (c, 0, buffer.getNumSamples());
}

void FaustPlugInAudioProcessor::convertString (int string, juce::MidiBuffer& midiMessages)
{
    const auto s = (size_t) (string - 1);
    const auto& paths = ControlPaths::strings()[s];
    const auto channel = channelOf (string);

    const auto amplitude = controlMap.getParamValue (paths.amplitude);
    const auto freq = controlMap.getParamValue (paths.freq);
    const auto coherence = controlMap.getParamValue (paths.coherence);
    const auto sensitivity = controlMap.getParamValue (paths.envelopeSensitivity);

    auto newLevel = amplitude * 127.0f / sensitivity;
    if (newLevel > 127.0f)
        newLevel = 127.0f;
    // A zero sensitivity over a silent string gives 0 / 0: the string is silent. Any other NaN (an
    // Amplitude published before the DSP resets a non-finite state) stays: no comparison passes it.
    if (amplitude == 0.0f && sensitivity == 0.0f)
        newLevel = 0.0f;
    level[s].store (newLevel, std::memory_order_relaxed);

    const auto q = (double) coherence;
    const auto window = windows[s];

    if (q < unvoicedBelow)
    {
        if (!released[s])
        {
            emit (juce::MidiMessage::noteOn (channel, lastNoteSent[s] & 0x7f, (juce::uint8) 0), midiMessages);
            released[s] = true;
        }

        const auto amp2 = controlMap.getParamValue (paths.amp2);
        const auto amp3 = controlMap.getParamValue (paths.amp3);
        if ((double) std::abs (amp2 - amp3) > envelopeMoving && !armed[s])
            armed[s] = true;

        return;
    }

    if (!(q > voicedAbove && window.low < freq && freq < window.high))
        return;

    const auto pitch = 12.0f * std::log2 (freq / 440.0f) + 69.0f;

    if (armed[s])
    {
        const auto lowVelocityCut = controlMap.getParamValue (ControlPaths::lowVelocityCut());
        if (newLevel > lowVelocityCut)
        {
            // A pitch counts as note n from n - 0.25 up to n + 0.75.
            const auto note = (int) ((double) pitch + 0.25);
            currentNote[s].store (note, std::memory_order_relaxed);
            emit (juce::MidiMessage::noteOn (channel, note & 0x7f, newLevel / 127.0f), midiMessages);
            armed[s] = false;
            released[s] = false;
            lastNoteSent[s] = note;
        }
    }

    const auto newDeviation = pitch - (float) currentNote[s].load (std::memory_order_relaxed);
    deviation[s].store (newDeviation, std::memory_order_relaxed);
    bend[s] = (int) ((81.92 / bendRange) * (double) (newDeviation * 100.0f) + 8192.0);

    if (released[s])
        return;

    if (newLevel > lastLevelSent[s] + levelStep || newLevel < lastLevelSent[s] - levelStep)
    {
        const auto value = (int) newLevel & 0x7f;
        emit (juce::MidiMessage::controllerEvent (channel, 7, value), midiMessages);
        if (controlMap.getParamValue (ControlPaths::pressure()) == 1.0f)
            emit (juce::MidiMessage::channelPressureChange (channel, value), midiMessages);
        if (controlMap.getParamValue (ControlPaths::brightness()) == 1.0f)
            emit (juce::MidiMessage::controllerEvent (channel, 74, value), midiMessages);
        lastLevelSent[s] = newLevel;
    }

    const auto band = wheelDeadBand (newLevel);
    if (bend[s] > lastBend[s] + band || bend[s] < lastBend[s] - band)
    {
        const auto wheel = bend[s];
        emit (juce::MidiMessage (0xe0 + channel - 1, wheel & 0x7f, (wheel >> 7) & 0x7f), midiMessages);
        lastBend[s] = wheel;
    }
}

void FaustPlugInAudioProcessor::emit (const juce::MidiMessage& message, juce::MidiBuffer& midiMessages)
{
    if (midiOutput != nullptr)
        midiOutput->sendMessageNow (message);

    midiMessages.addEvent (message, 0);
}
