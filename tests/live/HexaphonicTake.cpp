/*
 * Synthesizes a repeatable eight-channel guitar take from a fixed table of open strings.
 * makeOpenStringTake first works out the total length and allocates every channel, then mixes
 * plucks and noise bursts into them at a moving position, logging each note's onset and damp
 * sample for later comparison. The signal helpers add to what a channel already holds and stop at
 * its end, so they never grow it.
 */
#include "HexaphonicTake.h"

#include <cmath>

namespace hextune::testing
{

const std::array<OpenString, 6>& openStrings()
{
    static const std::array<OpenString, 6> strings{ {
        { 6, 40, 82.406889, 7, 2 },
        { 5, 45, 110.0, 6, 3 },
        { 4, 50, 146.832384, 5, 4 },
        { 3, 55, 195.997718, 4, 5 },
        { 2, 59, 246.941651, 3, 6 },
        { 1, 64, 329.627557, 2, 7 },
    } };
    return strings;
}

const OpenString& openString (int stringNumber)
{
    // The table runs from string 6 down to 1, so string 6 is index 0 and string 1 is index 5. The
    // number must lie in 1 to 6, as the index is not checked.
    return openStrings()[(size_t) (6 - stringNumber)];
}

void addPluck (std::vector<float>& channel, int start, double sampleRate, double frequency, float peak,
               double seconds)
{
    constexpr double twoPi = 6.283185307179586;
    const int length = (int) (seconds * sampleRate);
    const double attack = 0.002 * sampleRate;

    for (int i = 0; i < length && start + i < (int) channel.size(); ++i)
    {
        const double t = i / sampleRate;
        // The ramp starts at zero to avoid a click and lasts 96 samples at 48 kHz. The decay
        // leaves exp (-1 / 0.45), about 11 percent, when the pluck ends.
        const double envelope = (i < attack ? i / attack : 1.0) * std::exp (-t / (0.45 * seconds));
        double sample = 0.0;

        for (int h = 1; h <= 4; ++h)
            sample += std::sin (twoPi * frequency * h * t) * std::exp (-t * (h - 1) * 2.0) / h;

        // The four harmonics start in phase and sum to at most about 1.53, so the factor 0.55
        // keeps the pluck below peak.
        channel[(size_t) (start + i)] += (float) (peak * 0.55 * envelope * sample);
    }
}

namespace
{
// A small linear congruential generator: the takes must be the same on every run.
float nextNoise (uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    // The upper 24 bits, divided by 2^23 and shifted down by one, give values from -1 up to just
    // under 1.
    return (float) ((double) (state >> 8) / 8388608.0 - 1.0);
}
} // namespace

void addDampingNoise (std::vector<float>& channel, int start, int length, float amplitude, uint32_t seed)
{
    for (int i = 0; i < length && start + i < (int) channel.size(); ++i)
        channel[(size_t) (start + i)] += amplitude * nextNoise (seed);
}

void addWhiteNoise (std::vector<float>& channel, int start, int length, float amplitude, uint32_t seed)
{
    addDampingNoise (channel, start, length, amplitude, seed);
}

HexaphonicTake makeOpenStringTake (double sampleRate)
{
    HexaphonicTake take;
    take.sampleRate = sampleRate;

    const int noteLength = (int) (0.7 * sampleRate);
    const int dampLength = (int) (0.2 * sampleRate);
    const int gap = (int) (0.3 * sampleRate);
    const int chordLength = (int) (1.0 * sampleRate);
    const int silence = (int) (0.8 * sampleRate);
    const int lead = (int) (0.2 * sampleRate);

    // At 48 kHz this is 9600 + 6 * 57600 + 48000 + 9600 + 38400 = 451200 samples, or 9.4 seconds.
    take.length = lead + 6 * (noteLength + dampLength + gap) + chordLength + dampLength + silence;

    for (auto& channel : take.channels)
        channel.assign ((size_t) take.length, 0.0f);

    int position = lead;
    uint32_t seed = 12345;

    for (const auto& string : openStrings())
    {
        auto& channel = take.channels[(size_t) string.inputChannel];
        addPluck (channel, position, sampleRate, string.frequency, 0.6f, noteLength / sampleRate);
        addDampingNoise (channel, position + noteLength, dampLength, 0.02f, seed++);
        take.notes.push_back ({ string.stringNumber, position, position + noteLength });
        position += noteLength + dampLength + gap;
    }

    // The chord loop leaves position alone, so its six notes share this onset, and a reader can
    // tell them from the single plucks by it.
    take.chordOnset = position;

    for (const auto& string : openStrings())
    {
        auto& channel = take.channels[(size_t) string.inputChannel];
        addPluck (channel, position, sampleRate, string.frequency, 0.5f, chordLength / sampleRate);
        addDampingNoise (channel, position + chordLength, dampLength, 0.02f, seed++);
        take.notes.push_back ({ string.stringNumber, position, position + chordLength });
    }

    // Inputs 1 and 2 only pass through; a steady sine on each shows that they arrive.
    for (int i = 0; i < take.length; ++i)
    {
        const double t = i / sampleRate;
        // Plain assignment is enough, as the strings use channels 2 to 7 only.
        take.channels[0][(size_t) i] = (float) (0.1 * std::sin (6.283185307179586 * 440.0 * t));
        take.channels[1][(size_t) i] = (float) (0.05 * std::sin (6.283185307179586 * 660.0 * t));
    }

    return take;
}

} // namespace hextune::testing
