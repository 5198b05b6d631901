#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace hextune::testing
{

// One guitar string as the pickup delivers it: string 6 (low E) sits on input 8, string 1 on input 3.
struct OpenString
{
    int stringNumber;
    int midiNote;
    double frequency;
    int inputChannel; // 0-based device channel
    int midiChannel;  // 1-based
};

// Strings 6 down to 1, tuned E2 A2 D3 G3 B3 E4.
const std::array<OpenString, 6>& openStrings();
const OpenString& openString (int stringNumber);

// A plucked string: a few decaying harmonics behind a 2 ms attack.
void addPluck (std::vector<float>& channel, int start, double sampleRate, double frequency, float peak,
               double seconds);

// A palm mute: a short burst of low-level noise that leaves no periodicity for the tracker to follow.
void addDampingNoise (std::vector<float>& channel, int start, int length, float amplitude, uint32_t seed);

// Full-scale white noise in [-amplitude, amplitude].
void addWhiteNoise (std::vector<float>& channel, int start, int length, float amplitude, uint32_t seed);

struct TakeNote
{
    int stringNumber;
    int onsetSample;
    int dampSample;
};

// A hexaphonic recording of eight channels: each string plucked alone at its open pitch, then a chord of all
// six, then silence. Inputs 1 and 2 carry a quiet sine each, so their arrival can be checked too.
struct HexaphonicTake
{
    double sampleRate = 48000.0;
    int length = 0;
    std::array<std::vector<float>, 8> channels;
    std::vector<TakeNote> notes; // in the order they are plucked
    int chordOnset = 0;
};

HexaphonicTake makeOpenStringTake (double sampleRate);

} // namespace hextune::testing
