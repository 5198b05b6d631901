#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <functional>

/** The application's settings file: JUCE's properties file, written 3 seconds after the last change as
    JUCE writes it, but never in silence when it cannot be. A file that cannot be read, and every write
    that fails, is reported as it happens with the file's path and the reason, so that a user whose
    settings are not kept learns it while the application still runs.
*/
class SettingsFile : public juce::PropertiesFile
{
public:
    /** Gets one line of text for the user: where the application reports its trouble. */
    using Reporter = std::function<void (const juce::String& line)>;

    static constexpr int millisecondsBeforeSaving = 3000;

    /** Opens the file of these options and reports it if it exists but cannot be read: the settings
        then start from their defaults. The options' own delay before saving is not used.
    */
    SettingsFile (const juce::PropertiesFile::Options& fileOptions, Reporter reporter);
    ~SettingsFile() override;

    /** Writes the file now if anything has changed since it was last written; a failure is reported.
        Returns false only when a write was needed and failed.
    */
    bool write();

    /** Why this file cannot be written, as the write that just failed found it. */
    juce::String describeWriteFailure() const;

    /** Why this file could not be read. */
    juce::String describeReadFailure() const;

protected:
    void propertyChanged() override;

private:
    struct SaveTimer : public juce::Timer
    {
        explicit SaveTimer (SettingsFile& settingsFile)
            : owner (settingsFile)
        {
        }
        void timerCallback() override;
        SettingsFile& owner;
    };

    static juce::PropertiesFile::Options withoutOwnSaving (juce::PropertiesFile::Options fileOptions);

    Reporter report;
    SaveTimer saveTimer{ *this };

    JUCE_DECLARE_NON_COPYABLE (SettingsFile)
};
