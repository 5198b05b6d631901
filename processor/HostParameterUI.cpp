/*
 * Creates one JUCE parameter per DSP control and keeps the two in step through the control's
 * memory cell. A host change arrives in setValue, which writes the cell through modifyZone. A
 * change made by the DSP is picked up by the GUI update pass, which calls reflectZone to notify
 * the host; that notification passes through setValue again.
 */
#include "processor/HostParameterUI.h"

// The control path serves as the parameter id, so renaming or regrouping a control gives the host
// a different parameter.
HostParameterFloat::HostParameterFloat (GUI* gui, FAUSTFLOAT* zone, const std::string& path,
                                        const std::string& parameterName, FAUSTFLOAT init, FAUSTFLOAT min,
                                        FAUSTFLOAT max)
    : juce::AudioParameterFloat (juce::ParameterID{ path, HostParameterUI::versionHint }, parameterName,
                                 float (min), float (max), float (init))
    , uiOwnedItem (gui, zone)
{
}

void HostParameterFloat::reflectZone()
{
    const auto v = *fZone;
    // Cached even when the value is not passed on; otherwise each update pass would see the same
    // out-of-range value as a new change.
    fCache = v;
    // Both ends of the range are allowed. A NaN fails both comparisons and is held back too.
    if (v >= range.start && v <= range.end)
        setValueNotifyingHost (range.convertTo0to1 (float (v)));
}

void HostParameterFloat::setValue (float newValue)
{
    // The host works in 0 to 1 and the cell in real units: with a range of 20 to 220, 0.5 is
    // stored as 120.
    modifyZone (FAUSTFLOAT (range.convertFrom0to1 (newValue)));
}

HostParameterBool::HostParameterBool (GUI* gui, FAUSTFLOAT* zone, const std::string& path,
                                      const std::string& parameterName)
    : juce::AudioParameterBool (juce::ParameterID{ path, HostParameterUI::versionHint }, parameterName, false)
    , uiOwnedItem (gui, zone)
{
}

void HostParameterBool::reflectZone()
{
    const auto v = *fZone;
    fCache = v;
    // A switch's 0 or 1 is already a normalised value, so no conversion is needed.
    setValueNotifyingHost (float (v));
}

void HostParameterBool::setValue (float newValue)
{
    // Stored without rounding: a host value of 0.7 leaves 0.7 in the cell, so readers need their
    // own threshold.
    modifyZone (FAUSTFLOAT (newValue));
}

HostParameterUI::HostParameterUI (juce::AudioProcessor* processorToUse)
    : JuceParameterUI (processorToUse)
    , processor (processorToUse)
{
}

void HostParameterUI::addButton (const char* label, FAUSTFLOAT* zone)
{
    addBool (label, zone);
}

void HostParameterUI::addCheckButton (const char* label, FAUSTFLOAT* zone)
{
    addBool (label, zone);
}

// The unnamed last argument is the step. It is not passed on, so host values are not snapped to
// it.
void HostParameterUI::addVerticalSlider (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT init, FAUSTFLOAT min,
                                         FAUSTFLOAT max, FAUSTFLOAT)
{
    addFloat (label, zone, init, min, max);
}

void HostParameterUI::addHorizontalSlider (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT init,
                                           FAUSTFLOAT min, FAUSTFLOAT max, FAUSTFLOAT)
{
    addFloat (label, zone, init, min, max);
}

void HostParameterUI::addNumEntry (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT init, FAUSTFLOAT min,
                                   FAUSTFLOAT max, FAUSTFLOAT)
{
    addFloat (label, zone, init, min, max);
}

// Bargraphs are outputs: they default to 0 whatever their range.
void HostParameterUI::addHorizontalBargraph (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT min,
                                             FAUSTFLOAT max)
{
    addFloat (label, zone, 0, min, max);
}

void HostParameterUI::addVerticalBargraph (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT min,
                                           FAUSTFLOAT max)
{
    addFloat (label, zone, 0, min, max);
}

// buildPath puts the enclosing groups before the label, so two controls labelled "freq" in
// different groups share a display name but have distinct ids.
void HostParameterUI::addFloat (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT init, FAUSTFLOAT min,
                                FAUSTFLOAT max)
{
    // The processor owns the parameter; the item lists hold it as an owned item and never delete it.
    processor->addParameter (new HostParameterFloat (this, zone, buildPath (label), label, init, min, max));
}

void HostParameterUI::addBool (const char* label, FAUSTFLOAT* zone)
{
    // As with the float parameters, the processor takes ownership and deletes it.
    processor->addParameter (new HostParameterBool (this, zone, buildPath (label), label));
}
