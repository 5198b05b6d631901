/*
 * Opens the standalone window on an eight-input JACK device, narrows the active inputs to one
 * pair, then switches the other pairs back on through the audio settings dialog, as a user would.
 * The fixture owns the window, and the tests reach the device manager through the window's plugin
 * holder. Window, dialog and device changes need the message loop, so the code pumps it after each
 * such step before it looks at the result. The test moves from the device setup to the dialog's
 * list model and ends by comparing setup, processor and open device.
 */
#include "ProcessorTestSupport.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

#include <cstdlib>

using namespace processor_test;

namespace
{
// The test itself occupies the message thread, so posted messages and timers are delivered only
// while this runs.
void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Searches depth first and appends to found without clearing it. The root itself is not tested.
// The pointers are borrowed and last only as long as the component tree.
template <typename T> void collect (juce::Component& root, std::vector<T*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (auto* match = dynamic_cast<T*> (child))
            found.push_back (match);
        collect (*child, found);
    }
}

// The shell's main window as the application makes it (8 in, 2 out), on the JACK server that the
// test's wrapper started, with the input unmuted.
class SettingsPanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, but TearDown still runs, with window still
        // null.
        if (std::getenv ("JACK_DEFAULT_SERVER") == nullptr)
            GTEST_FAIL() << "needs the JACK dummy server of with-jack-dummy.sh";

        auto settings = std::make_unique<juce::PropertySet>();
        settings->setValue ("audioSetup", juce::parseXML (R"(<DEVICESETUP deviceType="JACK"
            audioOutputDeviceName="system" audioInputDeviceName="system" audioDeviceRate="48000.0"
            audioDeviceInChans="11111111" audioDeviceOutChans="11"/>)")
                                              .get());
        settings->setValue ("shouldMuteInput", false);

        juce::StandalonePluginHolder::PluginInOuts eightInTwoOut;
        eightInTwoOut.numIns = 8;
        eightInTwoOut.numOuts = 2;
        juce::Array<juce::StandalonePluginHolder::PluginInOuts> channels;
        channels.add (eightInTwoOut);
        // The true after settings.release() hands the property set to the window's holder, which
        // deletes it.
        window = std::make_unique<juce::StandaloneFilterWindow> (
            "Hextune", juce::Colours::black, settings.release(), true, juce::String(), nullptr, channels);
        window->setVisible (true);
        runMessageLoop (200);
    }

    void TearDown() override
    {
        auto& desktop = juce::Desktop::getInstance();
        // Counts down because deleting a dialog takes it off the desktop's list and shifts the
        // later entries. Dialogs go before the window, since their content refers to its device
        // manager.
        for (int i = desktop.getNumComponents(); --i >= 0;)
            if (auto* dialog = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
                delete dialog;
        window.reset();
        // This value is global to the process and would otherwise carry over into later tests.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType =
            juce::AudioProcessor::wrapperType_Undefined;
    }

    juce::AudioDeviceManager& devices() { return window->getPluginHolder()->deviceManager; }

    // Counts the channels asked for in the setup, not those the open device reports.
    int activeInputs() { return devices().getAudioDeviceSetup().inputChannels.countNumberOfSetBits(); }

    std::unique_ptr<juce::StandaloneFilterWindow> window;
};

TEST_F (SettingsPanel, OffersAndOpensAllEightInputsOfTheDevice)
{
    auto* device = devices().getCurrentAudioDevice();
    ASSERT_NE (device, nullptr);
    ASSERT_EQ (device->getTypeName(), "JACK");
    ASSERT_EQ (device->getInputChannelNames().size(), 8);
    EXPECT_EQ (activeInputs(), 8);

    // Down to the first pair, as a user might have left it.
    auto setup = devices().getAudioDeviceSetup();
    // With the default flag on, the device manager would choose the channels itself and override
    // the mask set below.
    setup.useDefaultInputChannels = false;
    setup.inputChannels.clear();
    setup.inputChannels.setRange (0, 2, true);
    ASSERT_TRUE (devices().setAudioDeviceSetup (setup, true).isEmpty());
    ASSERT_EQ (activeInputs(), 2);

    window->getPluginHolder()->showAudioSettingsDialog();
    runMessageLoop (300);

    juce::DialogWindow* dialog = nullptr;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* d = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)))
            dialog = d;
    ASSERT_NE (dialog, nullptr);

    // The input list shows the device's channels in pairs: four rows for eight inputs.
    std::vector<juce::ListBox*> lists;
    collect (*dialog, lists);
    juce::ListBoxModel* inputs = nullptr;
    for (auto* list : lists)
        if (auto* model = list->getModel(); model != nullptr && model->getNumRows() == 4)
            inputs = model;
    ASSERT_NE (inputs, nullptr) << "no list of four input pairs";

    // Switching on each further pair must add it, not trade it for one already on.
    for (int row = 1; row < 4; ++row)
        inputs->returnKeyPressed (row);
    runMessageLoop (200);

    // Row 0 was already on, so three more rows give 2 + 3 * 2 = 8; a row that replaced another
    // would leave the count lower. Setup, processor and device are checked separately because one
    // can change without the others.
    EXPECT_EQ (activeInputs(), 8);
    auto* processor = window->getAudioProcessor();
    EXPECT_EQ (processor->getTotalNumInputChannels(), 8);
    EXPECT_EQ (devices().getCurrentAudioDevice()->getActiveInputChannels().countNumberOfSetBits(), 8);
}
} // namespace
