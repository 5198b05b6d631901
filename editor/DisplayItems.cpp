/*
 * Supplies the text shown for one string and row, and makes the eighteen per-string display items
 * known to the GUI builder by name.
 */
#include "editor/DisplayItems.h"

// stringNumber must be 1 to 6, as nothing checks it: 6 reads index 0 and 1 reads index 5.
juce::String getDisplayText (const FaustPlugInAudioProcessor& processor, DisplayRow row, int stringNumber)
{
    // The text rows hold string 6 first, the order in which the window shows the strings.
    const auto index = static_cast<size_t> (FaustPlugInAudioProcessor::numStrings - stringNumber);

    switch (row)
    {
        case DisplayRow::level:
            return processor.levelText[index];
        case DisplayRow::note:
            return processor.noteText[index];
        case DisplayRow::semitones:
            return processor.semitoneText[index];
    }

    // Reached only if row holds none of the listed values. Without a default label, compilers can
    // warn when a new row is not handled.
    return {};
}

// The builder finds an item type by these strings, so a layout must use exactly the same names.
// Factories belong to the builder passed in, so each new builder needs this call.
void registerDisplayItems (foleys::MagicGUIBuilder& builder)
{
    builder.registerFactory ("Amp6", Amp6ComponentItem::factory);
    builder.registerFactory ("Amp5", Amp5ComponentItem::factory);
    builder.registerFactory ("Amp4", Amp4ComponentItem::factory);
    builder.registerFactory ("Amp3", Amp3ComponentItem::factory);
    builder.registerFactory ("Amp2", Amp2ComponentItem::factory);
    builder.registerFactory ("Amp1", Amp1ComponentItem::factory);
    builder.registerFactory ("MidiNote6", MidiNote6ComponentItem::factory);
    builder.registerFactory ("MidiNote5", MidiNote5ComponentItem::factory);
    builder.registerFactory ("MidiNote4", MidiNote4ComponentItem::factory);
    builder.registerFactory ("MidiNote3", MidiNote3ComponentItem::factory);
    builder.registerFactory ("MidiNote2", MidiNote2ComponentItem::factory);
    builder.registerFactory ("MidiNote1", MidiNote1ComponentItem::factory);
    builder.registerFactory ("Semitones6", Semitones6ComponentItem::factory);
    builder.registerFactory ("Semitones5", Semitones5ComponentItem::factory);
    builder.registerFactory ("Semitones4", Semitones4ComponentItem::factory);
    builder.registerFactory ("Semitones3", Semitones3ComponentItem::factory);
    builder.registerFactory ("Semitones2", Semitones2ComponentItem::factory);
    builder.registerFactory ("Semitones1", Semitones1ComponentItem::factory);
}
