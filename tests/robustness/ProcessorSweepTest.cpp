// The real processor under hostile conditions: block lengths, sample rates, device widths and inputs that
// a live rig can throw at it. Every block is checked: nothing crashes, MIDI stays on channels 2 to 7 with
// valid bytes, note-on and note-off alternate per channel, inputs 1 and 2 pass through untouched, outputs
// past the second stay silent, strings the device does not carry stay quiet, and once the bad input is over
// a chord is detected again on every string the device carries.
#include "HexaphonicTake.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace hextune::testing;

namespace
{
struct SweepCase
{
    int inputs;
    double sampleRate;
    int blockSize;
    int announcedBlockSize;
    Signal signal;
    int outputs = 2;
    // How long the signal under test plays before the palm mute and the chord.
    double signalSeconds = 0.6;
};

std::string caseName (const ::testing::TestParamInfo<SweepCase>& info)
{
    const auto& c = info.param;
    auto name = (c.signalSeconds > 0.0 ? toString (c.signal) : std::string ("chord")) + "_" +
                std::to_string (c.inputs) + "in_";
    if (c.outputs != 2)
        name += std::to_string (c.outputs) + "out_";
    name += std::to_string ((int) c.sampleRate) + "Hz_block" + std::to_string (c.blockSize);
    if (c.announcedBlockSize != c.blockSize)
        name += "_announced" + std::to_string (c.announcedBlockSize);
    return name;
}

// Each block is decimated on its own to count / D samples while the frequency assumes D, so a block
// length far from a multiple of 16 mistunes the low strings.
bool decimationKeepsPitch (int blockSize)
{
    for (int d : { 8, 16 })
    {
        const int n = blockSize / d;
        if (n == 0 || std::abs ((double) blockSize / (n * d) - 1.0) > 0.01)
            return false;
    }
    return true;
}

// The open strings can only be tracked where their decimated periods fit the tracker's lag range. A
// tracker analyses at most once per block, so from 4096 samples on an attack falls into a single analysis
// and the unvoiced moment that arms a string can be missed.
bool chordDetectable (const SweepCase& c)
{
    return (c.sampleRate == 44100.0 || c.sampleRate == 48000.0) && decimationKeepsPitch (c.blockSize) &&
           c.blockSize <= 2048;
}

const Signal allSignals[] = { Signal::silence, Signal::plucks,    Signal::whiteNoise,
                              Signal::dc,      Signal::denormals, Signal::nonFinite };

std::vector<SweepCase> blockSizeCases()
{
    std::vector<SweepCase> cases;
    for (int block : { 0, 1, 7, 8, 15, 16, 31, 100, 256, 4095, 4096, 4097, 8192 })
        for (auto signal : { Signal::plucks, Signal::nonFinite })
            cases.push_back ({ 8, 48000.0, block, juce::jmax (block, 1), signal });
    return cases;
}

std::vector<SweepCase> sampleRateCases()
{
    std::vector<SweepCase> cases;
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (auto signal : allSignals)
            cases.push_back ({ 8, rate, 256, 256, signal });
    return cases;
}

std::vector<SweepCase> deviceCases()
{
    std::vector<SweepCase> cases;
    for (int inputs : { 0, 2, 8, 16 })
        for (int block : { 1, 256, 4097, 8192 })
            for (auto signal : { Signal::plucks, Signal::nonFinite, Signal::whiteNoise })
                cases.push_back ({ inputs, 48000.0, block, block, signal });

    // Hosts that deliver longer blocks than they announced.
    for (int inputs : { 0, 2, 8 })
        cases.push_back ({ inputs, 48000.0, 8192, 512, Signal::plucks });
    return cases;
}

// Device shapes on both sides, among them the common 2-in/4-out interface: the DSP's channel adapter must
// never be handed more channels than the DSP has. The chord alone shows the invariants, so these runs are
// short; 5 inputs carry strings 1 to 3 only.
std::vector<SweepCase> widthCases()
{
    std::vector<SweepCase> cases;
    for (int outputs : { 0, 1, 2, 4, 8 })
        for (int inputs : { 0, 2, 5, 8, 10, 16 })
            cases.push_back ({ inputs, 48000.0, 256, 256, Signal::silence, outputs, 0.0 });
    return cases;
}

class ProcessorSweep : public ::testing::TestWithParam<SweepCase>
{
};
} // namespace

TEST_P (ProcessorSweep, InvariantsHoldAndStringsRecover)
{
    const auto& c = GetParam();
    ProcessorRig rig (c.inputs, c.sampleRate, c.announcedBlockSize, c.outputs);
    const InputProgram program (c.signal, c.sampleRate, c.signalSeconds);
    const auto report = rig.run (program, c.blockSize);

    for (const auto& fault : report.faults)
        ADD_FAILURE() << fault;

    // Without string inputs the strings read silence: nothing at all may come out.
    if (c.inputs <= 2)
    {
        EXPECT_EQ (report.messages, 0);
    }

    if (c.signal == Signal::silence || c.signal == Signal::denormals)
    {
        EXPECT_EQ (report.messagesDuringSignal, 0) << "a silent input made MIDI";
    }

    if (!chordDetectable (c))
        return;

    for (const auto& string : openStrings())
    {
        if (string.inputChannel >= c.inputs)
            continue;

        const auto& notes = report.noteOnsAfter[(size_t) string.midiChannel];
        EXPECT_NE (std::find (notes.begin(), notes.end(), string.midiNote), notes.end())
            << "string " << string.stringNumber << " did not detect its note " << string.midiNote
            << " after the " << toString (c.signal)
            << " input ended; notes started: " << ::testing::PrintToString (notes);
    }
}

INSTANTIATE_TEST_SUITE_P (BlockSizes, ProcessorSweep, ::testing::ValuesIn (blockSizeCases()), caseName);
INSTANTIATE_TEST_SUITE_P (SampleRates, ProcessorSweep, ::testing::ValuesIn (sampleRateCases()), caseName);
INSTANTIATE_TEST_SUITE_P (Devices, ProcessorSweep, ::testing::ValuesIn (deviceCases()), caseName);
INSTANTIATE_TEST_SUITE_P (Widths, ProcessorSweep, ::testing::ValuesIn (widthCases()), caseName);
