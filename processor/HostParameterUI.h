#pragma once

#include "processor/FaustJuce.h"

#include <string>

// Faust's host parameters, but with version hint 1 in their ids. Faust constructs its parameters with
// the bare control path, and JUCE fixes the hint at construction, so they are made here instead. They
// behave as Faust's own: the DSP's cell holds the value, and the lists leave them to the processor.

struct HostParameterFloat : public juce::AudioParameterFloat, public uiOwnedItem
{
    HostParameterFloat (GUI* gui, FAUSTFLOAT* zone, const std::string& path, const std::string& parameterName,
                        FAUSTFLOAT init, FAUSTFLOAT min, FAUSTFLOAT max);

    // A value outside the range (an infinite frequency before the first detection) is not passed on.
    void reflectZone() override;
    void setValue (float newValue) override;
};

struct HostParameterBool : public juce::AudioParameterBool, public uiOwnedItem
{
    HostParameterBool (GUI* gui, FAUSTFLOAT* zone, const std::string& path, const std::string& parameterName);

    void reflectZone() override;
    void setValue (float newValue) override;
};

// Adds one host parameter per control to the processor, in declaration order.
class HostParameterUI : public JuceParameterUI
{
public:
    explicit HostParameterUI (juce::AudioProcessor* processor);

    void addButton (const char* label, FAUSTFLOAT* zone) override;
    void addCheckButton (const char* label, FAUSTFLOAT* zone) override;
    void addVerticalSlider (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT init, FAUSTFLOAT min,
                            FAUSTFLOAT max, FAUSTFLOAT step) override;
    void addHorizontalSlider (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT init, FAUSTFLOAT min,
                              FAUSTFLOAT max, FAUSTFLOAT step) override;
    void addNumEntry (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT init, FAUSTFLOAT min, FAUSTFLOAT max,
                      FAUSTFLOAT step) override;
    void addHorizontalBargraph (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT min, FAUSTFLOAT max) override;
    void addVerticalBargraph (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT min, FAUSTFLOAT max) override;

    // The hint every parameter id carries; the ids themselves are the control paths.
    static constexpr int versionHint = 1;

private:
    void addFloat (const char* label, FAUSTFLOAT* zone, FAUSTFLOAT init, FAUSTFLOAT min, FAUSTFLOAT max);
    void addBool (const char* label, FAUSTFLOAT* zone);

    // Faust's adapter keeps its own pointer private.
    juce::AudioProcessor* processor;
};
