// The processor on a real audio device: the JACK dummy server that the test's wrapper started
// (synchronous, so a late client delays the cycle instead of losing the audio the test feeds), JUCE's
// device manager and processor player around the processor as the standalone shell sets them up, and
// our own JACK client playing a synthesized hexaphonic take into the eight inputs in real time.
#include "HexaphonicTake.h"
#include "RecordingProcessor.h"
#include "TakeFeeder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <map>

using namespace hextune::testing;

namespace
{
// The wrapper's server runs at 48 kHz in 256-sample periods.
constexpr int sampleRate = 48000;
constexpr int period = 256;

// Device setup as the standalone shell keeps it in its settings file: JACK, 8 inputs, 2 outputs.
std::unique_ptr<juce::XmlElement> jackSetup()
{
    // The channel masks hold one digit per channel: eight inputs and two outputs, all switched on.
    return juce::parseXML ("<DEVICESETUP deviceType=\"JACK\" audioOutputDeviceName=\"system\" "
                           "audioInputDeviceName=\"system\" audioDeviceRate=\"48000.0\" "
                           "audioDeviceBufferSize=\"256\" audioDeviceInChans=\"11111111\" "
                           "audioDeviceOutChans=\"11\"/>");
}

// What the window would show for one string, sampled while the take plays.
struct StringView
{
    float peakLevel = 0.0f;
    // Starts far above the limit checked later, so a string that was never sampled after its
    // damping fails instead of passing unnoticed.
    float levelAfterDamp = 1000.0f;
    bool showedNote = false;
    bool levelTextRose = false;
};

class LiveEndToEnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // JUCE opens its JACK client on the default server, which the wrapper names.
        if (const char* name = std::getenv ("JACK_DEFAULT_SERVER"))
            serverName = name;
        else
            GTEST_FAIL() << "needs the JACK dummy server of with-jack-dummy.sh";
    }

    void TearDown() override
    {
        if (deviceManager != nullptr)
        {
            deviceManager->removeAudioCallback (&player);
            deviceManager->closeAudioDevice();
        }

        player.setProcessor (nullptr);
        feeder.reset();
        deviceManager.reset();
        processor.reset();
    }

    void openDevice()
    {
        // Set before the processor is constructed, so that a query for the wrapper type made
        // during construction already finds standalone.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType =
            juce::AudioProcessor::wrapperType_Standalone;
        processor = std::make_unique<RecordingProcessor>();
        deviceManager = std::make_unique<juce::AudioDeviceManager>();
        const auto setup = jackSetup();
        // The final false forbids falling back to a default device. Failure comes back as a
        // non-empty text.
        const auto error = deviceManager->initialise (8, 2, setup.get(), false);
        ASSERT_TRUE (error.isEmpty()) << error;
        ASSERT_NE (deviceManager->getCurrentAudioDevice(), nullptr);
        ASSERT_EQ (deviceManager->getCurrentAudioDeviceType(), "JACK");
        // The processor is attached before the callback is added, so the first block already has
        // something to run.
        player.setProcessor (processor.get());
        deviceManager->addAudioCallback (&player);
    }

    std::string serverName;
    std::unique_ptr<RecordingProcessor> processor;
    std::unique_ptr<juce::AudioDeviceManager> deviceManager;
    juce::AudioProcessorPlayer player;
    std::unique_ptr<TakeFeeder> feeder;
};

// Text slots run from string 6 at index 0 to string 1 at index 5, the reverse of the level array,
// which is indexed by stringNumber - 1. Mixing the two up would compare one string with another.
int textIndexOf (int stringNumber)
{
    return 6 - stringNumber;
}
} // namespace

TEST_F (LiveEndToEnd, HexaphonicTakeBecomesPerStringMidi)
{
    openDevice();
    ASSERT_FALSE (HasFatalFailure());

    // JACK shows a new connection to its clients from its next cycle on, and the device reads its
    // channel set once as it opens, then again on the message thread as each connection is reported.
    // On a loaded machine the first reading can miss the last connection: wait for the set to settle.
    auto* device = deviceManager->getCurrentAudioDevice();
    const auto settled = [device]
    {
        return device->getActiveInputChannels().countNumberOfSetBits() == 8 &&
               device->getActiveOutputChannels().countNumberOfSetBits() == 2;
    };
    const auto settleBy = juce::Time::getMillisecondCounter() + 10000;
    while (!settled() && juce::Time::getMillisecondCounter() < settleBy)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (device->getActiveInputChannels().countNumberOfSetBits(), 8);
    EXPECT_EQ (device->getActiveOutputChannels().countNumberOfSetBits(), 2);

    const auto take = makeOpenStringTake (sampleRate);
    feeder = std::make_unique<TakeFeeder> (serverName, take);
    ASSERT_TRUE (feeder->isOpen());
    ASSERT_EQ (feeder->getSampleRate(), sampleRate);

    const auto clients = feeder->findClientsWithInputs();
    ASSERT_EQ (clients.size(), 1u) << "expected the processor's JACK client only";
    ASSERT_EQ (feeder->connectTo (clients.front()), 8);

    // Let the device settle on its final channel set before the take starts.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    ASSERT_GT (processor->blocks.load(), 0) << "the device never called the processor";
    feeder->start();

    std::map<int, StringView> views;
    const auto deadline = juce::Time::getMillisecondCounter() + 30000;

    while (!feeder->isFinished() && juce::Time::getMillisecondCounter() < deadline)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        const int position = feeder->getPosition();

        for (const auto& note : take.notes)
        {
            if (note.onsetSample == take.chordOnset)
                continue;

            auto& view = views[note.stringNumber];
            const auto& string = openString (note.stringNumber);
            const int k = note.stringNumber - 1;
            const auto levelNow = processor->level[(size_t) k].load();

            if (position > note.onsetSample && position < note.dampSample)
            {
                view.peakLevel = juce::jmax (view.peakLevel, levelNow);
                view.showedNote |= processor->noteText[(size_t) textIndexOf (note.stringNumber)] ==
                                   juce::String (string.midiNote);
                view.levelTextRose |=
                    processor->levelText[(size_t) textIndexOf (note.stringNumber)].getIntValue() > 20;
            }
            else if (position > note.dampSample + (int) (0.25 * sampleRate) && position < take.chordOnset)
            {
                view.levelAfterDamp = juce::jmin (view.levelAfterDamp, levelNow);
            }
        }
    }

    ASSERT_TRUE (feeder->isFinished()) << "the take did not play through in time";
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    const int xruns = device->getXRunCount();
    deviceManager->removeAudioCallback (&player);
    std::cout << "xruns " << xruns << ", prepares " << processor->prepares.load() << std::endl;

    // All eight inputs arrived: the pass-through sines on 1 and 2, the strings on 3 to 8.
    EXPECT_GE (processor->maxChannelsSeen.load(), 8);
    for (int c = 0; c < 8; ++c)
        EXPECT_GT (processor->inputPeak[(size_t) c].load(), 0.04f) << "input " << c + 1 << " stayed silent";

    for (const auto& string : openStrings())
    {
        const auto& view = views[string.stringNumber];
        SCOPED_TRACE ("string " + std::to_string (string.stringNumber));
        EXPECT_TRUE (view.showedNote) << "the note text never showed " << string.midiNote;
        EXPECT_GT (view.peakLevel, 30.0f);
        EXPECT_TRUE (view.levelTextRose);
        EXPECT_LT (view.levelAfterDamp, 5.0f) << "the level did not fall after the string was damped";
    }

    // Per channel: note-on and note-off alternate, one pair for the pluck and one for the chord.
    std::map<int, std::vector<std::pair<int, int>>> notes; // channel -> (note, velocity)
    std::map<int, std::string> noteLog;

    for (int i = 0; i < processor->getEventCount(); ++i)
    {
        const auto& e = processor->getEvent (i);
        const int status = e.bytes[0] & 0xF0;
        const int channel = (e.bytes[0] & 0x0F) + 1;
        EXPECT_GE (channel, 2) << "message on channel " << channel;
        EXPECT_LE (channel, 7) << "message on channel " << channel;
        EXPECT_TRUE (status == 0x90 || status == 0xB0 || status == 0xD0 || status == 0xE0)
            << "unexpected status " << std::hex << (int) e.bytes[0];

        if (status == 0x90)
        {
            notes[channel].emplace_back (e.bytes[1], e.bytes[2]);
            noteLog[channel] += " " + std::to_string (e.bytes[1]) + "/" + std::to_string (e.bytes[2]) + "@" +
                                juce::String ((double) e.block * period / sampleRate, 2).toStdString() + "s";
        }
    }

    for (const auto& string : openStrings())
    {
        SCOPED_TRACE ("string " + std::to_string (string.stringNumber));
        const auto& channelNotes = notes[string.midiChannel];
        EXPECT_EQ (channelNotes.size(), 4u)
            << "expected note-on, note-off for the pluck and again for the chord; got"
            << noteLog[string.midiChannel];

        for (size_t i = 0; i < channelNotes.size(); ++i)
        {
            EXPECT_EQ (channelNotes[i].first, string.midiNote);
            if (i % 2 == 0)
                EXPECT_GT (channelNotes[i].second, 0) << "note-on expected";
            else
                EXPECT_EQ (channelNotes[i].second, 0) << "note-off expected";
        }
    }
}
