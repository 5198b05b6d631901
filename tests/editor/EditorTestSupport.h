/*
 * Gives the editor tests their processors, their ways to search component trees and the desktop,
 * and a table that describes the 18 read-outs. A test makes a processor, labels its display texts,
 * creates an editor and then walks readOuts(), using each entry's functions to find the component
 * and read its text. The searches return plain pointers that the component tree owns, so they are
 * valid only while the editor or window lives. Clicks and timers take effect only once
 * runMessageLoop has run.
 */
#pragma once

#include "editor/AboutWindow.h"
#include "editor/DisplayItems.h"
#include "kit/FoleysKit.h"
#include "processor/FaustPlugInAudioProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace editor_test
{
// A processor as a given wrapper would make it: JUCE fixes wrapperType at construction.
inline std::unique_ptr<FaustPlugInAudioProcessor>
makeProcessor (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_Undefined)
{
    // The constructor picks up the type set here. Setting it back to undefined keeps a processor
    // made later by other means from inheriting it.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<FaustPlugInAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// A kit processor of another class, showing the program's layout.
class ForeignProcessor : public foleys::MagicProcessor
{
public:
    ForeignProcessor()
    {
        int size = 0;
        const auto* layout = EmbeddedResources::findEmbeddedResource ("magic_xml", size);
        // The last byte of the resource is left out of the text that is parsed.
        magicState.setGuiValueTree (juce::ValueTree::fromXml (juce::String::fromUTF8 (layout, size - 1)));
    }

    // The program's item types, without the program's processor behind them.
    void initialiseBuilder (foleys::MagicGUIBuilder& builder) override
    {
        // Both registrations are needed: the layout mixes the kit's standard JUCE items with the
        // program's own. The latter then meet a processor that is not a FaustPlugInAudioProcessor
        // and must leave their places empty.
        builder.registerJUCEFactories();
        registerDisplayItems (builder);
    }

    const juce::String getName() const override { return "Foreign"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};

// Walks depth first and adds a parent before its children. The dynamic_cast also accepts classes
// derived from T, so T = juce::Component collects the whole tree.
template <typename T> void collect (juce::Component& parent, std::vector<T*>& found)
{
    if (auto* match = dynamic_cast<T*> (&parent))
        found.push_back (match);
    for (auto* child : parent.getChildren())
        collect (*child, found);
}

// Every component of type T in the tree under (and including) root.
template <typename T> std::vector<T*> findAll (juce::Component& root)
{
    std::vector<T*> found;
    collect (root, found);
    return found;
}

// The desktop's top-level components of type T.
template <typename T> std::vector<T*> onDesktop()
{
    // Looks at top-level windows only and does not descend into them; findAll does that for a
    // given root.
    std::vector<T*> found;
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* match = dynamic_cast<T*> (desktop.getComponent (i)))
            found.push_back (match);
    return found;
}

// Lets timers, async clicks and repaints run.
inline void runMessageLoop (int milliseconds)
{
    // Must be called on the message thread. triggerClick only posts its click, so a test has to
    // run the loop before it checks the effect.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Gives every display text a value of its own: "L6" .. "L1", "N6" .. "N1", "S6" .. "S1".
inline void labelDisplayTexts (FaustPlugInAudioProcessor& processor)
{
    // Index 0 belongs to string 6: i = 4 writes "L2", "N2" and "S2". As no two texts are equal, a
    // read-out wired to the wrong row or string is noticed.
    for (int i = 0; i < 6; ++i)
    {
        const auto string = juce::String (6 - i);
        processor.levelText[(size_t) i] = "L" + string;
        processor.noteText[(size_t) i] = "N" + string;
        processor.semitoneText[(size_t) i] = "S" + string;
    }
}
// Hides the concrete classes behind functions, so that one loop can handle all read-outs. Check
// with isItsComponentClass before calling textOf or refreshIntervalOf: they cast to a reference,
// which throws std::bad_cast for a component of another class.
struct ReadOut
{
    const char* type;
    const char* expectedText; // after labelDisplayTexts
    std::function<bool (foleys::GuiItem*)> isItsItemClass;
    std::function<bool (juce::Component*)> isItsComponentClass;
    std::function<juce::String (juce::Component*)> textOf;   // of a component of its class
    std::function<int (juce::Component*)> refreshIntervalOf; // likewise, in milliseconds
};

template <typename Item, typename Component>
inline ReadOut readOut (const char* type, const char* expectedText)
{
    return { type,
             expectedText,
             [] (foleys::GuiItem* item) { return dynamic_cast<Item*> (item) != nullptr; },
             [] (juce::Component* component) { return dynamic_cast<Component*> (component) != nullptr; },
             [] (juce::Component* component) { return dynamic_cast<Component&> (*component).getText(); },
             [] (juce::Component* component)
             { return dynamic_cast<Component&> (*component).getTimerInterval(); } };
}

// Each type, the classes it makes and the text it must show: row and string from its name.
inline const std::vector<ReadOut>& readOuts()
{
    // Built once, on the first call, and kept until the program ends. Tests compare lists of texts
    // made in this order, so the order of rows has no meaning beyond being the same for both
    // lists. Amp1 expects "L1", which labelDisplayTexts stores at index 5.
    static const std::vector<ReadOut> table{
        readOut<Amp1ComponentItem, Amp1Component> ("Amp1", "L1"),
        readOut<Amp2ComponentItem, Amp2Component> ("Amp2", "L2"),
        readOut<Amp3ComponentItem, Amp3Component> ("Amp3", "L3"),
        readOut<Amp4ComponentItem, Amp4Component> ("Amp4", "L4"),
        readOut<Amp5ComponentItem, Amp5Component> ("Amp5", "L5"),
        readOut<Amp6ComponentItem, Amp6Component> ("Amp6", "L6"),
        readOut<MidiNote1ComponentItem, MidiNote1Component> ("MidiNote1", "N1"),
        readOut<MidiNote2ComponentItem, MidiNote2Component> ("MidiNote2", "N2"),
        readOut<MidiNote3ComponentItem, MidiNote3Component> ("MidiNote3", "N3"),
        readOut<MidiNote4ComponentItem, MidiNote4Component> ("MidiNote4", "N4"),
        readOut<MidiNote5ComponentItem, MidiNote5Component> ("MidiNote5", "N5"),
        readOut<MidiNote6ComponentItem, MidiNote6Component> ("MidiNote6", "N6"),
        readOut<Semitones1ComponentItem, Semitones1Component> ("Semitones1", "S1"),
        readOut<Semitones2ComponentItem, Semitones2Component> ("Semitones2", "S2"),
        readOut<Semitones3ComponentItem, Semitones3Component> ("Semitones3", "S3"),
        readOut<Semitones4ComponentItem, Semitones4Component> ("Semitones4", "S4"),
        readOut<Semitones5ComponentItem, Semitones5Component> ("Semitones5", "S5"),
        readOut<Semitones6ComponentItem, Semitones6Component> ("Semitones6", "S6"),
    };
    return table;
}

} // namespace editor_test
