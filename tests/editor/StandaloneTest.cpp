/*
 * Opens JUCE's standalone window inside the test process and checks its title bar and the ways to
 * reach the audio settings dialog. Each test calls openMainWindow() itself, because what is
 * already open at that moment decides which title bar the window gets. TearDown() then clears
 * dialogs, window and the process-wide wrapper type, so that the next test starts without
 * leftovers.
 */
#include "EditorTestSupport.h"

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>
#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

using namespace editor_test;

// The shell's main window, made in-process the way the standalone app makes it.
class Standalone : public ::testing::Test
{
protected:
    // A window left open by an earlier test would change the title bar under test.
    void SetUp() override { ASSERT_EQ (juce::TopLevelWindow::getNumTopLevelWindows(), 0); }

    void TearDown() override
    {
        // onDesktop() returns a separate list, so deleting a dialog does not disturb the loop.
        // Dialogs go before the main window they were opened from.
        for (auto* dialog : onDesktop<juce::DialogWindow>())
            delete dialog;
        mainWindow.reset();
        // Making the shell's processor marks the whole process as standalone; later tests are not.
        juce::PluginHostType::jucePlugInClientCurrentWrapperType =
            juce::AudioProcessor::wrapperType_Undefined;
    }

    void openMainWindow()
    {
        mainWindow =
            std::make_unique<juce::StandaloneFilterWindow> ("Hextune", juce::Colours::black, nullptr, false);
        mainWindow->setVisible (true);
        // Gives messages posted during construction and showing time to run before a test looks.
        runMessageLoop (50);
    }

    juce::TextButton* button (const juce::String& text)
    {
        // The text must match exactly; the first match in tree order wins.
        for (auto* candidate : findAll<juce::TextButton> (*mainWindow))
            if (candidate->getButtonText() == text)
                return candidate;
        return nullptr;
    }

    std::unique_ptr<juce::StandaloneFilterWindow> mainWindow;
};

TEST_F (Standalone, MainWindowAloneTakesTheNativeTitleBar)
{
    openMainWindow();
    EXPECT_TRUE (mainWindow->isUsingNativeTitleBar());
    // The shell sizes its button from its own title bar, which is gone: the button has no area.
    auto* options = button ("Options");
    EXPECT_TRUE (options == nullptr || !options->isShowing() || options->getBounds().isEmpty());
}

TEST_F (Standalone, WithAnotherWindowOpenTheShellKeepsItsTitleBar)
{
    // Has to be open before the main window is made; this is the only difference in setup from the
    // test above.
    juce::DocumentWindow other ("other", juce::Colours::grey, juce::DocumentWindow::allButtons, true);
    other.setVisible (true);
    openMainWindow();
    EXPECT_FALSE (mainWindow->isUsingNativeTitleBar());
    auto* options = button ("Options");
    ASSERT_NE (options, nullptr);
    EXPECT_TRUE (options->isShowing());
    EXPECT_FALSE (options->getBounds().isEmpty());
    // Closes the main window while the other one still exists.
    mainWindow.reset();
}

TEST_F (Standalone, SettingsButtonOpensTheAudioMidiSettings)
{
    openMainWindow();
    auto* settings = button ("I/O");
    ASSERT_NE (settings, nullptr);
    // Ensures that the dialog found later comes from the click.
    ASSERT_TRUE (onDesktop<juce::DialogWindow>().empty());

    settings->triggerClick();
    runMessageLoop (200);

    const auto dialogs = onDesktop<juce::DialogWindow>();
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs.front()->getName(), "Audio/MIDI Settings");
}

TEST_F (Standalone, SettingsTriggerOpensTheShellsDialog)
{
    openMainWindow();
    auto* processor = dynamic_cast<FaustPlugInAudioProcessor*> (mainWindow->getAudioProcessor());
    ASSERT_NE (processor, nullptr);

    // Runs the action by name, without the button; true means that a trigger of this name was
    // found.
    ASSERT_TRUE (processor->magicState.runTrigger ("audio-settings"));
    runMessageLoop (200);

    const auto dialogs = onDesktop<juce::DialogWindow>();
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs.front()->getName(), "Audio/MIDI Settings");
}
