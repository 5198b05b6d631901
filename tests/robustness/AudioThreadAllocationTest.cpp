// The audio thread must never wait on the allocator: after the first block of a given length, no block
// allocates, whatever the device width, and repeated prepares do not leave memory behind.
#include "AllocationCounter.h"
#include "HexaphonicTake.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

using namespace hextune::testing;

namespace
{
struct AllocationCase
{
    int inputs;
    int blockSize;
};

class AudioThreadAllocation : public ::testing::TestWithParam<AllocationCase>
{
};

std::string caseName (const ::testing::TestParamInfo<AllocationCase>& info)
{
    return std::to_string (info.param.inputs) + "in_block" + std::to_string (info.param.blockSize);
}
} // namespace

TEST_P (AudioThreadAllocation, NoBlockAllocatesAfterTheFirstOfItsLength)
{
    const auto [inputs, blockSize] = GetParam();
    constexpr double rate = 48000.0;
    ProcessorRig rig (inputs, rate, blockSize);
    auto& processor = rig.getProcessor();

    // Plucks on every string, so notes start and stop and every kind of message is built.
    const InputProgram program (Signal::plucks, rate, 1.5);
    const int channels = juce::jmax (inputs, 2);
    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    // A host keeps room for a block's MIDI, as JUCE's processor player does.
    midi.ensureSize (4096);

    int64_t allocations = 0;
    int messages = 0;
    const int blocks = program.length / blockSize;

    for (int b = 0; b < blocks; ++b)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (
                    c, i,
                    c < inputs && c < 8 ? program.tracks[(size_t) c][(size_t) (b * blockSize + i)] : 0.0f);

        midi.clear();

        if (b == 0)
        {
            processor.processBlock (buffer, midi);
        }
        else
        {
            const AllocationCounter counter;
            processor.processBlock (buffer, midi);
            allocations += counter.getAllocations();
        }

        messages += midi.getNumEvents();
    }

    EXPECT_EQ (allocations, 0) << "allocations on the audio thread over " << blocks - 1 << " blocks";

    // Blocks shorter than the decimation give the trackers nothing to analyse, so they never make MIDI.
    if (inputs >= 8 && blockSize >= 16)
    {
        EXPECT_GT (messages, 0) << "the take made no MIDI, so message building went untested";
    }
}

INSTANTIATE_TEST_SUITE_P (BlockLengths, AudioThreadAllocation,
                          ::testing::Values (AllocationCase{ 8, 1 }, AllocationCase{ 8, 7 },
                                             AllocationCase{ 8, 64 }, AllocationCase{ 8, 100 },
                                             AllocationCase{ 8, 256 }, AllocationCase{ 8, 1024 },
                                             AllocationCase{ 8, 4097 }, AllocationCase{ 8, 8192 },
                                             AllocationCase{ 2, 256 }, AllocationCase{ 2, 8192 },
                                             AllocationCase{ 0, 512 }, AllocationCase{ 16, 256 }),
                          caseName);

// Each prepare registers the controls again; that must replace the earlier registration, not add to it.
TEST (RepeatedPrepare, MemoryStaysFlatOverAThousandPrepares)
{
    ProcessorRig rig (8, 48000.0, 256);
    const double rates[] = { 44100.0, 48000.0, 96000.0, 22050.0, 192000.0 };
    juce::AudioBuffer<float> buffer (8, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);

    auto prepareAndRun = [&] (int i)
    {
        rig.prepare (rates[i % 5], 256);
        buffer.clear();
        midi.clear();
        rig.getProcessor().processBlock (buffer, midi);
    };

    for (int i = 0; i < 50; ++i)
        prepareAndRun (i);

    const auto settled = liveHeapBytes();

    for (int i = 50; i < 1000; ++i)
        prepareAndRun (i);

    const auto growth = liveHeapBytes() - settled;
    // Where no MIDI port can be made every prepare tries again; that must cost nothing lasting either.
    // One stray registration of the 76 controls costs kilobytes.
    const int64_t allowance = 4096;
    EXPECT_LT (growth, allowance) << "live heap grew by " << growth << " bytes over 950 prepares";
    EXPECT_EQ (rig.getProcessor().controlMap.getFullpathMap().size(), 76u);
}
