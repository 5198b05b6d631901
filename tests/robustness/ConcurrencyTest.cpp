// The audio thread and the message thread at work on one processor at once, as in the running
// application: blocks flow while the 40 ms refresh runs, the state is saved and restored, host
// parameters move, the device restarts and editors come and go. Built with ThreadSanitizer by
// scripts/sanitize.sh; in a plain build it still catches crashes and deadlocks.
#include "HexaphonicTake.h"
#include "ProcessorRig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace hextune::testing;

namespace
{
juce::RangedAudioParameter* findParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return ranged;
    return nullptr;
}
} // namespace

TEST (AudioAndMessageThreads, ShareTheProcessorWithoutRacesOrStalls)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    ProcessorRig rig (8, rate, blockSize);
    auto& processor = rig.getProcessor();
    const InputProgram program (Signal::plucks, rate, 2.0);

    std::atomic<bool> stop{ false };
    std::atomic<int64_t> blocks{ 0 };

    // The device callback: the player holds the processor's callback lock around every block.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (8, blockSize);
            juce::MidiBuffer midi;
            midi.ensureSize (4096);
            int position = 0;

            while (!stop.load())
            {
                for (int c = 0; c < 8; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (
                            c, i, program.tracks[(size_t) c][(size_t) ((position + i) % program.length)]);

                position = (position + blockSize) % program.length;
                midi.clear();
                {
                    const juce::ScopedLock lock (processor.getCallbackLock());
                    processor.processBlock (buffer, midi);
                }
                blocks.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
        });

    const juce::StringArray moving{ "/Hextune/Pressure",
                                    "/Hextune/Brightness",
                                    "/Hextune/Low_Velocity_Cut",
                                    "/Hextune/Inputs/In_6/gain6",
                                    "/Hextune/Inputs/In_1/Analysis/Envelope_Sensitivity",
                                    "/Hextune/Inputs/In_3/Analysis/amp_smoothing" };
    std::vector<juce::RangedAudioParameter*> parameters;
    for (const auto& id : moving)
        if (auto* parameter = findParameter (processor, id))
            parameters.push_back (parameter);
    ASSERT_EQ (parameters.size(), (size_t) moving.size());

    juce::Random random (7);

    // About two seconds of message-thread work in a plain build; the count, not the clock, bounds it.
    for (int round = 0; round < 120; ++round)
    {
        // Timers, the display refresh among them, run here.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (15);

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        processor.setStateInformation (state.getData(), (int) state.getSize());

        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (random.nextFloat());

        if (round % 20 == 5)
        {
            std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
            ASSERT_NE (editor, nullptr);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        }

        if (round % 40 == 39)
        {
            // A device restart: the player prepares under the same lock.
            const juce::ScopedLock lock (processor.getCallbackLock());
            processor.prepareToPlay (round % 80 == 79 ? 44100.0 : rate, blockSize);
        }
    }

    stop.store (true);
    audio.join();

    // Blocks kept flowing between the message thread's rounds.
    EXPECT_GT (blocks.load(), 120) << "the audio thread stalled";
}
