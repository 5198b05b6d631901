#pragma once

#include "processor/FaustPlugInAudioProcessor.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace hextune::testing
{

// The real processor with a seam around its block entry: it notes how loud each incoming channel was
// (before the DSP works on the buffer in place) and keeps every MIDI message the block produced, without
// allocating on the audio thread.
class RecordingProcessor : public FaustPlugInAudioProcessor
{
public:
    struct Event
    {
        int64_t block;
        uint8_t bytes[3];
        // Number of valid entries in bytes, at most 3; a longer message such as a SysEx keeps its
        // first three bytes.
        int size;
    };

    static constexpr int maxChannels = 16;
    static constexpr int maxEvents = 8192;

    void prepareToPlay (double sampleRate, int maximumBlockSize) override
    {
        prepares.store (prepares.load() + 1);
        FaustPlugInAudioProcessor::prepareToPlay (sampleRate, maximumBlockSize);
    }

    // Only the float blocks are recorded; double blocks go straight to the processor.
    using FaustPlugInAudioProcessor::processBlock;

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override
    {
        const int channels = juce::jmin (buffer.getNumChannels(), maxChannels);
        // Stores the unclamped count: a 20-channel buffer shows up as 20 here although peaks are
        // kept for 16.
        maxChannelsSeen.store (juce::jmax (maxChannelsSeen.load(), buffer.getNumChannels()));

        for (int c = 0; c < channels; ++c)
        {
            const float peak = buffer.getMagnitude (c, 0, buffer.getNumSamples());
            // A separate load and store is enough as long as a single thread runs processBlock.
            if (peak > inputPeak[(size_t) c].load())
                inputPeak[(size_t) c].store (peak);
        }

        FaustPlugInAudioProcessor::processBlock (buffer, midi);

        const int64_t block = blocks.load();

        for (const auto metadata : midi)
        {
            const int index = eventCount.load (std::memory_order_relaxed);
            // Once the array is full, later messages are dropped and the earliest 8192 stay
            // untouched.
            if (index >= maxEvents)
                break;

            auto& e = events[(size_t) index];
            e.block = block;
            e.size = juce::jmin (metadata.numBytes, 3);
            for (int i = 0; i < e.size; ++i)
                e.bytes[i] = metadata.data[i];

            // The release store pairs with the acquire load in getEventCount, so a reader that
            // sees the new count also sees the completed event.
            eventCount.store (index + 1, std::memory_order_release);
        }

        // Advanced last, so whoever reads n here finds the events of the first n blocks already
        // counted.
        blocks.store (block + 1);
    }

    int getEventCount() const { return eventCount.load (std::memory_order_acquire); }
    const Event& getEvent (int index) const { return events[(size_t) index]; }

    std::array<std::atomic<float>, maxChannels> inputPeak{};
    std::atomic<int> maxChannelsSeen{ 0 };
    std::atomic<int64_t> blocks{ 0 };
    std::atomic<int> prepares{ 0 };

private:
    std::array<Event, maxEvents> events{};
    std::atomic<int> eventCount{ 0 };
};

} // namespace hextune::testing
