#include "app/SettingsFile.h"

#include <JuceHeader.h>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{
// Each test gets a folder of its own; the settings file is "Hextune.settings" in its "config" folder.
class SettingsFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // ctest runs each test in a process of its own, side by side: a name no other can pick.
        root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                   .getChildFile ("hextune-settings-test-" + juce::Uuid().toString());
        ASSERT_TRUE (root.createDirectory().wasOk());
    }

    void TearDown() override
    {
        settings.reset();
        root.deleteRecursively();
    }

    juce::File config() const { return root.getChildFile ("config"); }
    juce::File file() const { return config().getChildFile ("Hextune.settings"); }

    void open()
    {
        juce::PropertiesFile::Options options;
        options.applicationName = "Hextune";
        options.filenameSuffix = ".settings";
        options.folderName = config().getFullPathName();
        settings =
            std::make_unique<SettingsFile> (options, [this] (const juce::String& line) { lines.add (line); });
    }

    // Runs the message loop for `milliseconds`, or until `done` says so.
    static void dispatchFor (int milliseconds, const std::function<bool()>& done = {})
    {
        const auto end = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (milliseconds);
        while (juce::Time::getMillisecondCounter() < end && !(done && done()))
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    juce::File root;
    juce::StringArray lines;
    std::unique_ptr<SettingsFile> settings;
};

TEST_F (SettingsFileTest, WritesWhatChangedAndReportsNothing)
{
    open();
    settings->setValue ("windowX", 42);
    EXPECT_TRUE (settings->write());
    EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");

    open();
    EXPECT_EQ (settings->getIntValue ("windowX"), 42);
}

// A write that fails says which file, and why, in one line; the write's result says so too.
TEST_F (SettingsFileTest, AFailedWriteSaysWhichFileAndWhy)
{
    struct Case
    {
        const char* name;
        std::function<void()> arrange;
        juce::String reason;
    };
    const Case cases[] = {
        { "a folder in its place", [this] { file().createDirectory(); },
          "a folder stands where the file should be" },
        { "a file in its folder's place", [this] { config().replaceWithText ("not a folder"); },
          "its folder " + config().getFullPathName() + " is a file" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        settings.reset();
        config().deleteRecursively();
        c.arrange();
        open();
        lines.clear();
        settings->setValue ("windowX", 42);

        EXPECT_FALSE (settings->write());
        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_EQ (lines[0], "cannot write the settings file " + file().getFullPathName() + ": " + c.reason);
    }
}

// An unreadable file is said at once, and the settings start from their defaults.
TEST_F (SettingsFileTest, ReportsAFileThatCannotBeRead)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File& file)> arrange;
        const char* reason;
    };
    const Case cases[] = {
        { "a folder", [] (const juce::File& f) { f.createDirectory(); },
          "a folder stands where the file should be" },
        { "no settings", [] (const juce::File& f) { f.replaceWithText ("<NOT-SETTINGS windowX=\"3\"/>"); },
          "it does not hold settings that can be read" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        config().deleteRecursively();
        ASSERT_TRUE (config().createDirectory().wasOk());
        c.arrange (file());
        lines.clear();

        open();

        ASSERT_EQ (lines.size(), 1) << lines.joinIntoString ("\n");
        EXPECT_EQ (lines[0], "cannot read the settings file " + file().getFullPathName() + ": " + c.reason +
                                 "; starting with the default settings");
        EXPECT_FALSE (settings->containsKey ("windowX"));
    }
}

TEST_F (SettingsFileTest, AMissingFileIsNoTrouble)
{
    open();
    EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");
    EXPECT_FALSE (file().exists());
}

// Written by itself a while after the change, as JUCE's own file is; a failure then is reported then.
TEST_F (SettingsFileTest, WritesByItselfAfterAChangeAndReportsAFailureThen)
{
    open();
    settings->setValue ("windowX", 42);
    EXPECT_FALSE (file().exists()) << "written at once, not after the delay";
    dispatchFor (SettingsFile::millisecondsBeforeSaving + 5000, [this] { return file().existsAsFile(); });
    ASSERT_TRUE (file().existsAsFile());
    EXPECT_TRUE (lines.isEmpty()) << lines.joinIntoString ("\n");

    // Now a folder in its place.
    settings.reset();
    file().deleteFile();
    file().createDirectory();
    open();
    lines.clear();
    settings->setValue ("windowX", 43);
    dispatchFor (SettingsFile::millisecondsBeforeSaving + 5000, [this] { return !lines.isEmpty(); });
    ASSERT_EQ (lines.size(), 1);
    EXPECT_TRUE (lines[0].startsWith ("cannot write the settings file ")) << lines[0];
}
} // namespace
