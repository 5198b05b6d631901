#pragma once

class FaustPlugInAudioProcessor;

// The actions behind the layout's buttons, registered as the triggers "about" and "audio-settings".

// Closes the processor's About window if one is open and opens a fresh one, centred on the screen.
void showAboutWindow (FaustPlugInAudioProcessor& processor);

// Opens the standalone shell's "Audio/MIDI Settings" dialog; does nothing outside the standalone
// app. This is the way to the settings once the main window uses the native title bar, which
// hides the shell's own "Options" button.
void showAudioSettings();
