#pragma once

#include "dsp/ButterworthLowpass4.h"
#include "dsp/PitchTracker.h"

#include <memory>

// Per-string analysis state: the pitch tracker and the anti-aliasing lowpass in front of it.
struct StringAnalyser
{
    // Null when the tracker could not be made; the string is then analysed as silence.
    std::unique_ptr<PitchTracker, PitchTrackerDeleter> tracker;
    ButterworthLowpass4 lowpass;
};
