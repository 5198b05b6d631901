/*
 * Sets up and tears down the processor and answers the host's fixed queries. The constructor works
 * in a strict order: it reads the DSP's MIDI metadata, loads the window layout, creates the DSP in
 * the wrapper that metadata calls for, and only then lets the MIDI, state and parameter interfaces
 * collect the controls of that finished DSP. The display timer starts last.
 */
#include "processor/FaustPlugInAudioProcessor.h"

#include "editor/AboutWindow.h"
#include "resources/EmbeddedResources.h"

#include <iostream>

// Faust's process-wide registries; defined once for the program.
std::list<GUI*> GUI::fGuiList;
ztimedmap GUI::gTimedZoneMap;

// The input bus's default layout holds all eight inputs under every wrapper: the standalone's
// settings panel offers only as many inputs as that default, and the strings are inputs 3 to 8.
juce::AudioProcessor::BusesProperties FaustPlugInAudioProcessor::makeBusesProperties()
{
    return BusesProperties()
        .withInput ("Input", juce::AudioChannelSet::create7point1(), true)
        .withOutput ("Output", juce::AudioChannelSet::canonicalChannelSet (2), true);
}

FaustPlugInAudioProcessor::FaustPlugInAudioProcessor()
    : foleys::MagicProcessor (makeBusesProperties())
{
    // The standalone starts stereo; its processor player then sets the device's channel counts.
    if (juce::PluginHostType::getPluginLoadedAs() == wrapperType_Standalone)
        setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::canonicalChannelSet (2));

    bool midiSync = false;
    int numVoices = 0;
    {
        // A throwaway instance, because the voice count and sync flag must be known before the
        // real DSP is wrapped.
        auto probe = std::make_unique<mydsp>();
        MidiMeta::analyse (probe.get(), midiSync, numVoices);
    }

    int layoutSize = 0;
    if (const auto* layoutText = EmbeddedResources::findEmbeddedResource ("magic_xml", layoutSize))
    {
        // The text is decoded by its length and needs no terminator. Text that does not parse
        // gives an invalid tree, and the GUI tree is then left as it was.
        const auto tree = juce::ValueTree::fromXml (juce::String::fromUTF8 (layoutText, layoutSize));
        if (tree.isValid())
            magicState.setGuiValueTree (tree);
    }

    outputLevel = magicState.createAndAddObject<foleys::MagicLevelSource> ("output");

    if (numVoices > 0)
    {
        std::cout << "Started with " << numVoices << " voices\n";
        // The two flags turn on voice allocation by MIDI and a single set of controls shared by
        // all voices.
        auto* poly = new mydsp_poly (new mydsp(), numVoices, true, true);
        if (midiSync)
            dsp = std::make_unique<timed_dsp> (poly);
        else
            dsp = std::make_unique<decorator_dsp> (poly);
    }
    else if (midiSync)
    {
        // timed_dsp applies time-stamped control changes within a block, which MIDI sync relies
        // on; it takes ownership of the DSP it wraps.
        dsp = std::make_unique<timed_dsp> (new mydsp());
    }
    else
    {
        dsp = std::make_unique<mydsp>();
    }

    midiHandler = std::make_unique<juce_midi_handler>();
    midiUI = std::make_unique<MidiUI> (midiHandler.get());
    dsp->buildUserInterface (midiUI.get());
    if (!midiUI->run())
        std::cerr << "JUCE MIDI handler cannot be started..." << std::endl;

    dsp->buildUserInterface (&stateUI);
    // This adds the host parameters, so the list is complete before the constructor returns and
    // the host can ask for it.
    dsp->buildUserInterface (&parameterUI);

    // Without restored state, the controls start from their declared initial values.
    if (!stateUI.fRestored)
        dsp->instanceResetUserInterface();

    // The interval is in milliseconds, so timerCallback runs about 25 times a second.
    startTimer (40);
}

FaustPlugInAudioProcessor::~FaustPlugInAudioProcessor()
{
    // The SafePointer turns null once the window is deleted, so a window that is already gone is
    // not touched.
    if (aboutWindow != nullptr)
        aboutWindow->closeButtonPressed();
}

const juce::String FaustPlugInAudioProcessor::getName() const
{
    return "Hextune";
}

void FaustPlugInAudioProcessor::releaseResources() {}

bool FaustPlugInAudioProcessor::supportsDoublePrecisionProcessing() const
{
    return false;
}

double FaustPlugInAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool FaustPlugInAudioProcessor::acceptsMidi() const
{
    return true;
}

bool FaustPlugInAudioProcessor::producesMidi() const
{
    return true;
}

int FaustPlugInAudioProcessor::getNumPrograms()
{
    // JUCE asks for at least one program even when programs are unused, as some hosts cannot cope
    // with zero.
    return 1;
}

int FaustPlugInAudioProcessor::getCurrentProgram()
{
    return 0;
}

void FaustPlugInAudioProcessor::setCurrentProgram (int index)
{
    juce::ignoreUnused (index);
}

const juce::String FaustPlugInAudioProcessor::getProgramName (int index)
{
    juce::ignoreUnused (index);
    return {};
}

void FaustPlugInAudioProcessor::changeProgramName (int index, const juce::String& newName)
{
    juce::ignoreUnused (index, newName);
}

bool FaustPlugInAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    juce::ignoreUnused (layouts);
    // Any layout is accepted because the first block after a prepare adapts the DSP to the
    // channels it finds.
    return true;
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new FaustPlugInAudioProcessor();
}
