#include "ProcessorTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

// Counts allocations made on the thread that armed the count; the rest of the program is untouched.
namespace
{
thread_local bool counting = false;
thread_local int allocations = 0;
} // namespace

void* operator new (std::size_t size)
{
    if (counting)
        ++allocations;
    // malloc (0) may return null, which would be mistaken for running out of memory.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

// <new> declares the sized form only where sized deallocation is on (not in clang 14 by default).
#ifndef __cpp_sized_deallocation
void operator delete (void* p, std::size_t) noexcept;
#endif
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

using namespace processor_test;

namespace
{
TEST (AudioThread, ConversionAllocatesNothing)
{
    FaustPlugInAudioProcessor processor;
    preparePlayer (processor, 8, 2, 48000.0, 256);
    processor.dsp = std::make_unique<ScriptedAnalysis> (processor.dsp.release());
    auto& cells = processor.controlMap;

    juce::AudioBuffer<float> audio (8, 256);
    audio.clear();
    juce::MidiBuffer midi;
    // Reserved up front so that adding messages inside the counted block need not grow the buffer.
    midi.ensureSize (4096);
    // An uncounted first block keeps one-time work out of the measurement.
    processor.processBlock (audio, midi);

    // Every read path: unvoiced and arming, then voiced with a note-on and all level and wheel messages.
    const auto run = [&] (float coherence, float freq)
    {
        for (int k = 1; k <= 6; ++k)
        {
            cells.setParamValue (analysisPath (k, "Amplitude"), 0.05f);
            // Spreads the strings: with freq 100, string 3 gets 250 and string 6 gets 300.
            cells.setParamValue (analysisPath (k, "freq"), freq * (float) k / 6.0f + 200.0f);
            cells.setParamValue (analysisPath (k, "coherence"), coherence);
            cells.setParamValue (analysisPath (k, "amp2"), 0.3f);
            cells.setParamValue (analysisPath (k, "amp3"), 0.2f);
        }
        midi.clear();
        counting = true;
        allocations = 0;
        processor.processBlock (audio, midi);
        counting = false;
        return allocations;
    };

    EXPECT_EQ (run (0.1f, 100.0f), 0);
    EXPECT_EQ (run (0.99f, 100.0f), 0);
    // Zero allocations would prove little about the note path if no message had been produced.
    EXPECT_FALSE (midi.isEmpty());
    EXPECT_EQ (run (0.99f, 130.0f), 0);
    EXPECT_EQ (run (0.1f, 130.0f), 0);
}
} // namespace
