#pragma once

#include <JuceHeader.h>

#include <cstdio>
#include <memory>

// What every JUCE-facing fuzz target needs before its first input: JUCE's GUI initialiser for the whole
// run, and a quiet standard error stream (the control maps report each unknown path there, which would
// drown libFuzzer's own output; sanitizer reports bypass the stream and still appear).
inline void initialiseFuzzTarget()
{
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;

    if (juceRuntime == nullptr)
    {
        juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        stderr = std::fopen ("/dev/null", "w");
    }
}
