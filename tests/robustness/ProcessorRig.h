#pragma once

#include "processor/FaustPlugInAudioProcessor.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace hextune::testing
{

enum class Signal
{
    silence,
    plucks,
    whiteNoise,
    dc,
    denormals,
    nonFinite, // bursts of NaN, +Inf and -Inf
};

std::string toString (Signal signal);

// Eight input tracks: the signal under test first, then a palm mute, then a chord of all six open strings
// that a recovered processor must detect again. Inputs 1 and 2 carry the signal too, then a sine.
struct InputProgram
{
    InputProgram (Signal signal, double sampleRate, double signalSeconds);

    double sampleRate;
    int signalEnd;
    int chordOnset;
    int length;
    std::array<std::vector<float>, 8> tracks;
};

// What the invariants saw over a whole run.
struct RunReport
{
    std::vector<std::string> faults;                 // every broken invariant, with the block where it broke
    std::array<std::vector<int>, 17> noteOnsAfter{}; // per MIDI channel: notes started after the chord onset
    int messages = 0;
    int messagesDuringSignal = 0;
};

// The real processor configured like a device of the given inputs and outputs, fed block by block in a
// buffer of as many channels as the wider side, as JUCE's processor player hands it over.
class ProcessorRig
{
public:
    ProcessorRig (int deviceInputs, double sampleRate, int announcedBlockSize, int deviceOutputs = 2);

    FaustPlugInAudioProcessor& getProcessor() { return *processor; }

    void prepare (double sampleRate, int announcedBlockSize);

    // Runs the whole program in blocks of blockSize and checks every block against the invariants.
    RunReport run (const InputProgram& program, int blockSize);

private:
    void checkBlock (const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after,
                     const juce::MidiBuffer& midi, int blockStart, int signalEnd, int chordOnset,
                     RunReport& report);

    int inputs;
    int outputs;
    std::unique_ptr<FaustPlugInAudioProcessor> processor;
    std::array<int, 17> soundingNote{}; // per MIDI channel, -1 when no note sounds
};

} // namespace hextune::testing
