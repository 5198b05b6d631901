// The processor as the audio device drives it: processBlock per block length with its real-time factor,
// prepare after many prepares (it must not grow), and the delay from a pluck's onset to its note-on per
// string, next to that string's open-string period.
#include "HexaphonicTake.h"
#include "processor/FaustPlugInAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace hextune::testing;

namespace
{
constexpr double sampleRate = 48000.0;

// JUCE's runtime for the whole run, created before the first benchmark needs it.
juce::ScopedJuceInitialiser_GUI& juceRuntime()
{
    static juce::ScopedJuceInitialiser_GUI runtime;
    return runtime;
}

std::unique_ptr<FaustPlugInAudioProcessor> makeProcessor (int blockSize)
{
    juceRuntime();
    auto processor = std::make_unique<FaustPlugInAudioProcessor>();
    processor->setPlayConfigDetails (8, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

void processBlock (benchmark::State& state)
{
    const int blockSize = (int) state.range (0);
    auto processor = makeProcessor (blockSize);
    const auto take = makeOpenStringTake (sampleRate);
    juce::AudioBuffer<float> buffer (8, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    int position = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        if (position + blockSize > take.length)
            position = 0;
        for (int c = 0; c < 8; ++c)
            buffer.copyFrom (c, 0, take.channels[(size_t) c].data() + position, blockSize);
        position += blockSize;
        midi.clear();
        state.ResumeTiming();

        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (midi.getNumEvents());
    }

    // Seconds of audio handled per second of processing.
    state.counters["realtime_factor"] =
        benchmark::Counter ((double) blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
}

void prepareAfterManyPrepares (benchmark::State& state)
{
    auto processor = makeProcessor (256);
    const double rates[] = { 44100.0, 48000.0, 96000.0 };

    for (int i = 0; i < state.range (0); ++i)
        processor->prepareToPlay (rates[i % 3], 256);

    int i = 0;
    for (auto _ : state)
        processor->prepareToPlay (rates[i++ % 3], 256);
}

// Not a speed: how long each string takes from its pluck to its note-on, in milliseconds, with 256-sample
// blocks, against the string's open-string period. A note-on leaves with the block it was found in.
void noteOnLatency (benchmark::State& state)
{
    constexpr int blockSize = 256;
    const auto take = makeOpenStringTake (sampleRate);
    std::array<double, 7> latencyMs{};

    for (auto _ : state)
    {
        auto processor = makeProcessor (blockSize);
        juce::AudioBuffer<float> buffer (8, blockSize);
        juce::MidiBuffer midi;
        latencyMs.fill (-1.0);

        for (int start = 0; start + blockSize <= take.length; start += blockSize)
        {
            for (int c = 0; c < 8; ++c)
                buffer.copyFrom (c, 0, take.channels[(size_t) c].data() + start, blockSize);
            midi.clear();
            processor->processBlock (buffer, midi);

            for (const auto metadata : midi)
            {
                if ((metadata.data[0] & 0xF0) != 0x90 || metadata.data[2] == 0)
                    continue;
                const int string = 8 - ((metadata.data[0] & 0x0F) + 1);
                const auto& note = take.notes[(size_t) (6 - string)];
                if (latencyMs[(size_t) string] < 0.0 && start >= note.onsetSample)
                    latencyMs[(size_t) string] = (start + blockSize - note.onsetSample) * 1000.0 / sampleRate;
            }
        }
    }

    for (const auto& string : openStrings())
    {
        const auto k = std::to_string (string.stringNumber);
        state.counters["string" + k + "_latency_ms"] = latencyMs[(size_t) string.stringNumber];
        state.counters["string" + k + "_period_ms"] = 1000.0 / string.frequency;
    }
}
} // namespace

BENCHMARK (processBlock)->Arg (64)->Arg (256)->Arg (1024)->Unit (benchmark::kMicrosecond);
BENCHMARK (prepareAfterManyPrepares)->Arg (0)->Arg (1000)->Unit (benchmark::kMicrosecond);
BENCHMARK (noteOnLatency)->Iterations (1)->Unit (benchmark::kMillisecond);

BENCHMARK_MAIN();
