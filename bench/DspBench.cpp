/*
 * Times audio processing with Google Benchmark, both whole blocks through mydsp and separate
 * steps: resampling, lowpass, Hartley transform and pitch tracking. The BENCHMARK lines register
 * the functions and BENCHMARK_MAIN runs them. Each one prepares its buffers and objects before its
 * state loop, so that set-up stays out of the timing, and hands results to DoNotOptimize so the
 * compiler can't drop the work. makeInput supplies the same synthetic strings to computeBlock and
 * lowpassSixStrings.
 */
#include "dsp/FastHartleyTransform.h"
#include "dsp/FloatLanes.h"
#include "dsp/mydsp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

namespace
{
constexpr int sampleRate = 48000;
constexpr double openStrings[6] = { 82.41, 110.0, 146.83, 196.0, 246.94, 329.63 }; // In_6 .. In_1

// Half a second of eight channels, small enough to stay in cache: a plucked, decaying harmonic
// tone on each string, re-plucked every quarter second with a short noise burst, and program
// material on channels 0 and 1.
std::array<std::vector<float>, 8> makeInput()
{
    const int length = sampleRate / 2;
    // The fixed seed repeats the same noise from run to run, so timings are taken on the same
    // signal.
    std::array<std::vector<float>, 8> channels;
    std::mt19937 rng (42);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    for (auto& c : channels)
        c.resize (size_t (length));

    for (int s = 0; s < 6; ++s)
    {
        // String index s runs from the lowest string up while channels run down: 82.41 Hz goes to
        // channel 7 and 329.63 Hz to channel 2.
        auto& c = channels[size_t (7 - s)];
        for (int i = 0; i < length; ++i)
        {
            // Time since the last pluck. The index wraps every 12000 samples, so sample 12000 has
            // t = 0 again and the harmonics and their decay restart.
            const double t = double (i % (sampleRate / 4)) / sampleRate;
            double v = 0.0;
            for (int h = 1; h <= 6; ++h)
                v += std::sin (2.0 * M_PI * openStrings[s] * h * t) * std::exp (-t * (2.0 + h)) / h;
            const float burst = t < 0.005 ? 0.3f * noise (rng) : 0.0f;
            c[size_t (i)] = float (0.4 * v) + burst;
        }
    }
    for (int i = 0; i < length; ++i)
    {
        channels[0][size_t (i)] = 0.1f * noise (rng);
        channels[1][size_t (i)] = 0.1f * noise (rng);
    }
    return channels;
}

// Counts only the time this thread spends running, so waits while other processes hold the core
// stay out of the counters computed from it.
double threadCpuSeconds()
{
    timespec now{};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return double (now.tv_sec) + 1e-9 * double (now.tv_nsec);
}

void computeBlock (benchmark::State& state)
{
    const int blockSize = int (state.range (0));
    static const auto input = makeInput();
    const int length = int (input[0].size());

    mydsp dsp;
    dsp.instanceResetUserInterface();
    dsp.instanceConstants (sampleRate);
    dsp.instanceClear();

    std::array<std::vector<float>, 8> work;
    std::array<float*, 8> channels{};
    for (size_t c = 0; c < 8; ++c)
    {
        work[c].resize (size_t (blockSize));
        channels[c] = work[c].data();
    }

    ScopedNoDenormals noDenormals;
    int position = 0;
    const double cpuStart = threadCpuSeconds();
    for (auto _ : state)
    {
        // Starts over when no whole block is left. With 1024 samples, 23 blocks fit into 24000 and
        // the last 448 samples go unused.
        if (position + blockSize > length)
            position = 0;
        // compute gets the same pointers for input and output, so the block is copied in afresh to
        // keep one pass's results from becoming the next one's input.
        for (size_t c = 0; c < 8; ++c)
            std::copy_n (input[c].data() + position, blockSize, work[c].data());
        position += blockSize;

        dsp.compute (-1.0, blockSize, channels.data(), channels.data());
        benchmark::DoNotOptimize (dsp.amplitude);
        benchmark::ClobberMemory();
    }
    const double cpuSeconds = threadCpuSeconds() - cpuStart;
    const double blocks = double (state.iterations());

    // CPU time of this thread per block, copying the block in included, and seconds of audio
    // analysed per second of CPU.
    state.counters["ns_per_block"] = 1e9 * cpuSeconds / blocks;
    // For example, 1000 blocks of 256 samples are 5.33 s of audio; at 0.01 s of CPU the factor is
    // 533.
    state.counters["realtime_factor"] = blocks * blockSize / sampleRate / cpuSeconds;
}

// The plain resampler against the one with cached weights, for one string of a 256-sample block.
void resamplePlain (benchmark::State& state)
{
    std::vector<float> buffer (256, 0.25f);
    for (auto _ : state)
    {
        lanczosResample (buffer.data(), 256, buffer.data(), 32);
        benchmark::DoNotOptimize (buffer.data());
    }
}

void resampleCached (benchmark::State& state)
{
    std::vector<float> buffer (256, 0.25f);
    LanczosWeightCache cache;
    for (auto _ : state)
    {
        lanczosResampleWithWeights (cache.get (256, 32), buffer.data(), buffer.data());
        benchmark::DoNotOptimize (buffer.data());
    }
}
} // namespace

// On a shared machine the fastest of several runs shows the code's own cost best.
BENCHMARK (computeBlock)
    ->Arg (64)
    ->Arg (256)
    ->Arg (1024)
    ->ComputeStatistics ("min", [] (const std::vector<double>& v)
                         { return *std::min_element (v.begin(), v.end()); });
BENCHMARK (resamplePlain);
BENCHMARK (resampleCached);
namespace
{
void hartley128 (benchmark::State& state)
{
    std::vector<float> buffer (128, 0.0f);
    buffer[3] = 1.0f;
    for (auto _ : state)
    {
        fastHartleyTransform (buffer.data(), 128);
        benchmark::DoNotOptimize (buffer.data());
    }
}

void trackerAnalysis (benchmark::State& state)
{
    std::unique_ptr<PitchTracker, PitchTrackerDeleter> tracker (pitchTrackerCreate());
    std::vector<float> in (8), out (8);
    // Carries on across iterations, so the groups of eight join into one unbroken sine.
    int phase = 0;
    for (auto _ : state)
    {
        for (auto& v : in)
            v = std::sin (0.3f * float (phase++));
        pitchTrackerProcess (tracker.get(), in.data(), out.data(), 8);
        benchmark::DoNotOptimize (out.data());
    }
}
} // namespace
namespace
{
void lowpassSixStrings (benchmark::State& state)
{
    static const auto input = makeInput();
    std::vector<ButterworthLowpass4> filters (6, ButterworthLowpass4::preset());
    // These point into filters, which must not be resized from here on. The filters keep their
    // state between iterations, as in a running stream, though the 256 input samples repeat.
    ButterworthLowpass4* pointers[6];
    LaneChannels channels;
    std::vector<std::vector<float>> work (6, std::vector<float> (256));
    for (size_t s = 0; s < 6; ++s)
    {
        pointers[s] = &filters[s];
        std::copy_n (input[7 - s].data(), 256, work[s].data());
        channels.channels[s] = work[s].data();
    }
    std::vector<float> lanes (256 * 8);
    ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        ButterworthLowpass4::processToLanes (pointers, channels, 6, 256, lanes.data());
        benchmark::DoNotOptimize (lanes.data());
    }
}

void resampleSixStrings (benchmark::State& state)
{
    std::vector<float> lanes (256 * 8, 0.25f);
    LanczosWeightCache cache;
    ScopedNoDenormals noDenormals;
    for (auto _ : state)
    {
        // Each frame holds eight lanes. This call starts at lane 0 and the ones below at lane 4,
        // so both groups of strings are resampled inside one shared buffer.
        lanczosResampleLanes (cache.get (256, 32), lanes.data(), 8, 4);
        if (state.range (0) != 0)
            lanczosResampleLanePairs (cache.get (256, 16), lanes.data() + 4, 8, 16);
        else
            lanczosResampleLanes (cache.get (256, 16), lanes.data() + 4, 8, 2);
        benchmark::DoNotOptimize (lanes.data());
    }
}
} // namespace

BENCHMARK (lowpassSixStrings);
// Argument 1: the strings decimated by 16 share vectors two outputs at a time.
BENCHMARK (resampleSixStrings)->Arg (0)->Arg (1);
BENCHMARK (hartley128);
BENCHMARK (trackerAnalysis);
BENCHMARK_MAIN();
