#pragma once

#include <JuceHeader.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

// What every JUCE-facing fuzz target needs before its first input: JUCE's GUI initialiser for the whole
// run, and a quiet standard error stream (the control maps report each unknown path there, which would
// drown libFuzzer's own output; sanitizer reports bypass the stream and still appear).
//
// The target's object and the JUCE runtime go at exit before JUCE's own statics do: the handler is
// registered after those statics were made, so it runs before their destructors.
template <typename Target> Target& makeFuzzTarget()
{
    static std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juceRuntime;
    static std::unique_ptr<Target> target;

    juceRuntime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    stderr = std::fopen ("/dev/null", "w");
    target = std::make_unique<Target>();

    std::atexit (
        []
        {
            target.reset();
            juceRuntime.reset();
        });

    return *target;
}
