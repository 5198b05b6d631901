/*
 * Each change restarts a one-shot timer; its expiry, a direct call or the destructor leads to
 * write(), which saves only when needed and reports a failure. The reason is worked out afterwards
 * by probing the file and its folder, since save() and isValidFile() answer only yes or no.
 */
#include "app/SettingsFile.h"

SettingsFile::SettingsFile (const juce::PropertiesFile::Options& fileOptions, Reporter reporter)
    : juce::PropertiesFile (withoutOwnSaving (fileOptions))
    , report (std::move (reporter))
{
    if (!isValidFile())
        report ("cannot read the settings file " + getFile().getFullPathName() + ": " +
                describeReadFailure() + "; starting with the default settings");
}

SettingsFile::~SettingsFile()
{
    // Written while report still exists: the base destructor would save too, but silently.
    saveTimer.stopTimer();
    write();
}

// JUCE's own delayed save would fail without a word: this class keeps the delay itself.
juce::PropertiesFile::Options SettingsFile::withoutOwnSaving (juce::PropertiesFile::Options fileOptions)
{
    // A negative delay turns JUCE's saving off; 0 would save at every change.
    fileOptions.millisecondsBeforeSaving = -1;
    return fileOptions;
}

void SettingsFile::propertyChanged()
{
    juce::PropertiesFile::propertyChanged();
    // Restarting pushes the write back: changes at 0 s and 2 s give one write at 5 s.
    saveTimer.startTimer (millisecondsBeforeSaving);
}

void SettingsFile::SaveTimer::timerCallback()
{
    stopTimer();
    owner.write();
}

bool SettingsFile::write()
{
    saveTimer.stopTimer();

    if (!needsToBeSaved() || save())
        return true;

    // The timer is stopped by now, so the next attempt comes with another change, a direct call or
    // the destructor.
    report ("cannot write the settings file " + getFile().getFullPathName() + ": " + describeWriteFailure());
    return false;
}

juce::String SettingsFile::describeWriteFailure() const
{
    const auto& target = getFile();

    if (target.isDirectory())
        return "a folder stands where the file should be";

    const auto folder = target.getParentDirectory();

    if (folder.existsAsFile())
        return "its folder " + folder.getFullPathName() + " is a file";

    if (!folder.isDirectory())
    {
        const auto made = folder.createDirectory();
        return made.failed() ? made.getErrorMessage()
                             : "its folder " + folder.getFullPathName() + " was missing";
    }

    // JUCE writes a temporary file beside it and moves that over it: the first step tells the reason.
    {
        // The stream is destroyed before the temporary file, so the probe is closed when it gets
        // deleted.
        const juce::TemporaryFile beside (target);
        juce::FileOutputStream out (beside.getFile());

        if (out.failedToOpen())
            return out.getStatus().getErrorMessage();
    }

    return "the new file could not be written out or moved into its place";
}

juce::String SettingsFile::describeReadFailure() const
{
    const auto& target = getFile();

    if (target.isDirectory())
        return "a folder stands where the file should be";

    juce::FileInputStream in (target);

    if (in.failedToOpen())
        return in.getStatus().getErrorMessage();

    return "it does not hold settings that can be read";
}
