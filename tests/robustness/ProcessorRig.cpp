/*
 * Makes test signals, feeds them to the plug-in processor block by block and checks what comes
 * back. An InputProgram holds tracks made in advance in three stretches: the signal, a damped gap
 * and a closing chord. The rig prepares the processor on construction; run then cuts a program
 * into blocks, and checkBlock compares each with a copy taken beforehand and reads its MIDI.
 * Faults are collected as text in the RunReport, while the sounding notes are remembered in the
 * rig from block to block and run to run.
 */
#include "ProcessorRig.h"

#include "HexaphonicTake.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace hextune::testing
{

std::string toString (Signal signal)
{
    switch (signal)
    {
        case Signal::silence:
            return "silence";
        case Signal::plucks:
            return "plucks";
        case Signal::whiteNoise:
            return "whiteNoise";
        case Signal::dc:
            return "dc";
        case Signal::denormals:
            return "denormals";
        case Signal::nonFinite:
            return "nonFinite";
    }
    return "?";
}

InputProgram::InputProgram (Signal signal, double rate, double signalSeconds)
    : sampleRate (rate)
{
    // At 48000 Hz with 1.5 s of signal, signalEnd is 72000, chordOnset 86400 and length 144000, or
    // 3 s in all.
    signalEnd = (int) (signalSeconds * rate);
    chordOnset = signalEnd + (int) (0.3 * rate);
    length = chordOnset + (int) (1.2 * rate);

    for (auto& track : tracks)
        track.assign ((size_t) length, 0.0f);

    // The fixed start value repeats the same noise on each run, and the increment after each use
    // gives each noisy track a seed of its own.
    uint32_t seed = 99;

    for (size_t c = 0; c < tracks.size(); ++c)
    {
        auto& track = tracks[c];

        switch (signal)
        {
            case Signal::silence:
                break;
            case Signal::plucks:
                if (c >= 2)
                {
                    const auto& string = openString (8 - (int) c);
                    // A 0.4 s pluck every 0.5 s, but only where it ends by signalEnd. With 72000
                    // samples at 48000 Hz they start at 0, 24000 and 48000; one at 72000 would not
                    // fit.
                    for (int start = 0; start + (int) (0.4 * rate) <= signalEnd; start += (int) (0.5 * rate))
                        addPluck (track, start, rate, string.frequency, 0.7f, 0.4);
                }
                else
                {
                    addPluck (track, 0, rate, 220.0 * (double) (c + 1), 0.7f, signalSeconds);
                }
                break;
            case Signal::whiteNoise:
                addWhiteNoise (track, 0, signalEnd, 1.0f, seed++);
                break;
            case Signal::dc:
                std::fill (track.begin(), track.begin() + signalEnd, 1.0f);
                break;
            case Signal::denormals:
                // The factor runs from -100 to 99 every 200 samples, which keeps the magnitude
                // below the smallest normal float.
                for (int i = 0; i < signalEnd; ++i)
                    track[(size_t) i] = std::numeric_limits<float>::denorm_min() * (float) ((i % 200) - 100);
                break;
            case Signal::nonFinite:
            {
                // 10 ms bursts of each kind between stretches of loud plucking.
                const float kinds[] = { std::numeric_limits<float>::quiet_NaN(),
                                        std::numeric_limits<float>::infinity(),
                                        -std::numeric_limits<float>::infinity() };
                // At 48000 Hz a burst is 480 samples and one starts every 1920, in the order NaN,
                // plus infinity, minus infinity. The fill follows the pluck so that it overwrites
                // it, and the loop bound keeps the last burst and its gap inside the signal.
                const int burst = (int) (0.01 * rate);
                if (c >= 2)
                    addPluck (track, 0, rate, openString (8 - (int) c).frequency, 0.7f, signalSeconds);
                for (int b = 0; (b + 1) * 4 * burst <= signalEnd; ++b)
                    std::fill (track.begin() + b * 4 * burst, track.begin() + b * 4 * burst + burst,
                               kinds[b % 3]);
                break;
            }
        }
    }

    // A palm mute after the signal ends every note that still sounds, so the chord has to start new ones.
    for (size_t c = 2; c < tracks.size(); ++c)
        addDampingNoise (tracks[c], signalEnd, chordOnset - signalEnd, 0.02f, seed++);

    // The chord that shows the strings came back.
    for (const auto& string : openStrings())
        addPluck (tracks[(size_t) string.inputChannel], chordOnset, rate, string.frequency, 0.5f, 1.1);

    // Two different tones replace inputs 1 and 2 after the signal, so the pass-through check has
    // more than silence to compare and swapped outputs would show.
    for (int i = signalEnd; i < length; ++i)
    {
        tracks[0][(size_t) i] = 0.1f * (float) std::sin (0.05 * i);
        tracks[1][(size_t) i] = 0.1f * (float) std::cos (0.03 * i);
    }
}

ProcessorRig::ProcessorRig (int deviceInputs, double sampleRate, int announcedBlockSize, int deviceOutputs)
    : inputs (deviceInputs)
    , outputs (deviceOutputs)
    , processor (std::make_unique<FaustPlugInAudioProcessor>())
{
    // -1 means no note, since 0 is a valid MIDI note number. prepare leaves this record alone, so
    // it carries over when the rig is prepared again.
    soundingNote.fill (-1);
    prepare (sampleRate, announcedBlockSize);
}

void ProcessorRig::prepare (double sampleRate, int announcedBlockSize)
{
    processor->setPlayConfigDetails (inputs, outputs, sampleRate, announcedBlockSize);
    processor->prepareToPlay (sampleRate, announcedBlockSize);
}

// blockSize is independent of the size announced to prepare, so blocks may be longer or shorter
// than announced.
RunReport ProcessorRig::run (const InputProgram& program, int blockSize)
{
    RunReport report;
    const int channels = juce::jmax (inputs, outputs);
    juce::AudioBuffer<float> buffer (channels, juce::jmax (blockSize, 1));
    juce::AudioBuffer<float> before (channels, juce::jmax (blockSize, 1));
    juce::MidiBuffer midi;

    // A block of 0 samples is legal; it still runs the analysis once.
    const int blocks = blockSize > 0 ? (program.length + blockSize - 1) / blockSize : 64;

    // Repeated failures end the run early. The list can still pass 20, since one block may add
    // several faults.
    for (int b = 0; b < blocks && report.faults.size() < 20; ++b)
    {
        const int start = b * blockSize;
        const int n = blockSize > 0 ? juce::jmin (blockSize, program.length - start) : 0;
        // The last flag keeps the memory already held; n never exceeds the size reserved above.
        buffer.setSize (channels, n, false, false, true);
        before.setSize (channels, n, false, false, true);

        for (int c = 0; c < channels; ++c)
        {
            auto* samples = buffer.getWritePointer (c);
            for (int i = 0; i < n; ++i)
                samples[i] = c < inputs && c < 8 ? program.tracks[(size_t) c][(size_t) (start + i)] : 0.0f;
        }

        // processBlock works in place, so the copy has to be taken before the call.
        before.makeCopyOf (buffer, true);
        midi.clear();
        processor->processBlock (buffer, midi);
        checkBlock (before, buffer, midi, start, program.signalEnd, program.chordOnset, report);
    }

    return report;
}

void ProcessorRig::checkBlock (const juce::AudioBuffer<float>& before, const juce::AudioBuffer<float>& after,
                               const juce::MidiBuffer& midi, int blockStart, int signalEnd, int chordOnset,
                               RunReport& report)
{
    const auto where = " at sample " + std::to_string (blockStart);
    const int n = after.getNumSamples();

    // Inputs 1 and 2 leave unchanged, bit for bit (NaN payloads included); absent inputs leave as silence.
    for (int c = 0; c < juce::jmin (2, outputs) && n > 0; ++c)
        if (std::memcmp (after.getReadPointer (c), before.getReadPointer (c), sizeof (float) * (size_t) n) !=
            0)
            report.faults.push_back ("output " + std::to_string (c + 1) + " is not input " +
                                     std::to_string (c + 1) + where);

    // The DSP has two outputs; any further device outputs carry silence, not the string inputs behind them.
    for (int c = 2; c < outputs; ++c)
        for (int i = 0; i < n; ++i)
            if (after.getSample (c, i) != 0.0f)
            {
                report.faults.push_back ("output " + std::to_string (c + 1) + " is not silent" + where);
                break;
            }

    for (const auto metadata : midi)
    {
        ++report.messages;
        if (blockStart + after.getNumSamples() <= signalEnd)
            ++report.messagesDuringSignal;
        const auto* d = metadata.data;
        // The high half is the kind of message, the low half the channel counted from 0: 0x92
        // gives 0x90 on channel 3.
        const int status = d[0] & 0xF0;
        const int channel = (d[0] & 0x0F) + 1;
        const int expectedSize = status == 0xD0 ? 2 : 3;

        if (status != 0x90 && status != 0xB0 && status != 0xD0 && status != 0xE0)
        {
            // A note-off with status 0x80 ends up here too: the end of a note is accepted only as
            // a note-on with velocity 0.
            report.faults.push_back ("unexpected status byte " + std::to_string (d[0]) + where);
            continue;
        }

        if (channel < 2 || channel > 7)
            report.faults.push_back ("message on channel " + std::to_string (channel) + where);
        // String k is on input k + 2 and MIDI channel 8 - k; a string the device does not carry reads
        // silence.
        else if (8 - channel + 2 > inputs)
            report.faults.push_back ("message from string " + std::to_string (8 - channel) +
                                     ", beyond the device's " + std::to_string (inputs) + " inputs" + where);

        if (metadata.numBytes != expectedSize)
        {
            // The rest is skipped because the data bytes read below might not be there.
            report.faults.push_back ("message of " + std::to_string (metadata.numBytes) + " bytes" + where);
            continue;
        }

        for (int i = 1; i < expectedSize; ++i)
            if (d[i] > 0x7F)
                report.faults.push_back ("data byte above 127" + where);

        if (status == 0x90)
        {
            auto& sounding = soundingNote[(size_t) channel];
            if (d[2] > 0)
            {
                if (sounding >= 0)
                    report.faults.push_back ("note-on while a note sounds on channel " +
                                             std::to_string (channel) + where);
                // Stored even after a fault, so later note-offs are checked against the latest
                // note.
                sounding = d[1];
                // Judged by the start of the block: with the chord at 86400 and blocks of 256, the
                // block at 86272 is left out and recording begins with the one at 86528.
                if (blockStart >= chordOnset)
                    report.noteOnsAfter[(size_t) channel].push_back (d[1]);
            }
            else
            {
                // Also catches a note-off when nothing sounds, as no data byte equals -1.
                if (sounding != d[1])
                    report.faults.push_back ("note-off for a note that does not sound on channel " +
                                             std::to_string (channel) + where);
                sounding = -1;
            }
        }
    }
}

} // namespace hextune::testing
