#pragma once

// JUCE must come before any Faust header: GUI.h only leaves the host parameters to JUCE when it
// sees JUCE's word-size macros, otherwise they are deleted twice and ~AudioProcessor crashes.
// Every file that needs JUCE and Faust together includes this header instead of either.
#include <JuceHeader.h>

#include <faust/dsp/dsp.h>
#include <faust/gui/GUI.h>
#include <faust/gui/MapUI.h>
#include <faust/gui/JSONUI.h>
#include <faust/gui/MidiUI.h>
#include <faust/gui/JuceParameterUI.h>
#include <faust/gui/JuceStateUI.h>
#include <faust/midi/juce-midi.h>
#include <faust/dsp/dsp-adapter.h>
#include <faust/dsp/poly-dsp.h>
#include <faust/dsp/timed-dsp.h>

#include "dsp/mydsp.h"
