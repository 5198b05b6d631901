#pragma once

// The Faust JUCE adapters include "../JuceLibraryCode/JuceHeader.h"; this stands in for JUCE's
// generated header. It pulls in only the modules the program uses and never "using namespace juce",
// which would make Faust's global class dsp ambiguous with juce::dsp.
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_gui_extra/juce_gui_extra.h>
