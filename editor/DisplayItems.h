#pragma once

#include "kit/GuiItem.h"
#include "processor/FaustPlugInAudioProcessor.h"

#include <memory>

// The 18 per-string read-outs: level, MIDI note and semitone deviation for strings 1 to 6. Each
// read-out is a component that draws one of the processor's display texts and a kit item that lets
// the layout place it by type name ("Amp3", "MidiNote6", ...). All 18 share the two templates below;
// the named classes only fix the row and the string.

enum class DisplayRow
{
    level,    // levelText
    note,     // noteText
    semitones // semitoneText
};

// The processor's text for one row and string. The rows run from string 6 to string 1.
juce::String getDisplayText (const FaustPlugInAudioProcessor& processor, DisplayRow row, int stringNumber);

// Draws its text centred in light grey and repaints every 33 ms: the texts change on the
// processor's own timer and nothing tells the read-outs, so they poll.
template <DisplayRow row, int stringNumber>
class StringDisplayComponent : public juce::Component, private juce::Timer
{
    static_assert (stringNumber >= 1 && stringNumber <= FaustPlugInAudioProcessor::numStrings);

public:
    explicit StringDisplayComponent (FaustPlugInAudioProcessor& processorToShow)
        : processor (processorToShow)
    {
        setOpaque (false);
        startTimer (33);
    }

    // The Timer base goes first, so no tick arrives for a half-destroyed component.
    ~StringDisplayComponent() override = default;

    // The text that paint draws; copying a juce::String shares its characters.
    juce::String getText() const { return getDisplayText (processor, row, stringNumber); }

    // The refresh period in milliseconds, which decides how soon a new text is on screen.
    using juce::Timer::getTimerInterval;

    void paint (juce::Graphics& g) override
    {
        const auto text = getText();
        g.setColour (juce::Colour (0xffe2e2e2));
        g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 3, 0.0f);
    }

private:
    void timerCallback() override { repaint(); }

    FaustPlugInAudioProcessor& processor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StringDisplayComponent)
};

// Wraps one read-out for the kit. The item has no component when the builder's processor is not a
// FaustPlugInAudioProcessor; the kit then lays out an empty item.
template <typename ItemType, typename ComponentType> class StringDisplayItem : public foleys::GuiItem
{
public:
    StringDisplayItem (foleys::MagicGUIBuilder& builder, const juce::ValueTree& node)
        : foleys::GuiItem (builder, node)
    {
    }

    // The component goes before the kit base that holds it as a child.
    ~StringDisplayItem() override { component.reset(); }

    juce::Component* getWrappedComponent() override { return component.get(); }

    // No layout property reaches the read-out: its colour, font and placement are fixed.
    void update() override {}

    // Never returns null: the builder uses the item without testing it.
    static std::unique_ptr<foleys::GuiItem> factory (foleys::MagicGUIBuilder& builder,
                                                     const juce::ValueTree& node)
    {
        auto item = std::make_unique<ItemType> (builder, node);

        if (auto* processor =
                dynamic_cast<FaustPlugInAudioProcessor*> (builder.getMagicState().getProcessor()))
        {
            item->component = std::make_unique<ComponentType> (*processor);
            item->addAndMakeVisible (*item->component);
        }

        return item;
    }

protected:
    std::unique_ptr<ComponentType> component;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StringDisplayItem)
};

// clang-format off
class Amp1Component : public StringDisplayComponent<DisplayRow::level, 1> { public: using StringDisplayComponent::StringDisplayComponent; };
class Amp2Component : public StringDisplayComponent<DisplayRow::level, 2> { public: using StringDisplayComponent::StringDisplayComponent; };
class Amp3Component : public StringDisplayComponent<DisplayRow::level, 3> { public: using StringDisplayComponent::StringDisplayComponent; };
class Amp4Component : public StringDisplayComponent<DisplayRow::level, 4> { public: using StringDisplayComponent::StringDisplayComponent; };
class Amp5Component : public StringDisplayComponent<DisplayRow::level, 5> { public: using StringDisplayComponent::StringDisplayComponent; };
class Amp6Component : public StringDisplayComponent<DisplayRow::level, 6> { public: using StringDisplayComponent::StringDisplayComponent; };

class MidiNote1Component : public StringDisplayComponent<DisplayRow::note, 1> { public: using StringDisplayComponent::StringDisplayComponent; };
class MidiNote2Component : public StringDisplayComponent<DisplayRow::note, 2> { public: using StringDisplayComponent::StringDisplayComponent; };
class MidiNote3Component : public StringDisplayComponent<DisplayRow::note, 3> { public: using StringDisplayComponent::StringDisplayComponent; };
class MidiNote4Component : public StringDisplayComponent<DisplayRow::note, 4> { public: using StringDisplayComponent::StringDisplayComponent; };
class MidiNote5Component : public StringDisplayComponent<DisplayRow::note, 5> { public: using StringDisplayComponent::StringDisplayComponent; };
class MidiNote6Component : public StringDisplayComponent<DisplayRow::note, 6> { public: using StringDisplayComponent::StringDisplayComponent; };

class Semitones1Component : public StringDisplayComponent<DisplayRow::semitones, 1> { public: using StringDisplayComponent::StringDisplayComponent; };
class Semitones2Component : public StringDisplayComponent<DisplayRow::semitones, 2> { public: using StringDisplayComponent::StringDisplayComponent; };
class Semitones3Component : public StringDisplayComponent<DisplayRow::semitones, 3> { public: using StringDisplayComponent::StringDisplayComponent; };
class Semitones4Component : public StringDisplayComponent<DisplayRow::semitones, 4> { public: using StringDisplayComponent::StringDisplayComponent; };
class Semitones5Component : public StringDisplayComponent<DisplayRow::semitones, 5> { public: using StringDisplayComponent::StringDisplayComponent; };
class Semitones6Component : public StringDisplayComponent<DisplayRow::semitones, 6> { public: using StringDisplayComponent::StringDisplayComponent; };

class Amp1ComponentItem : public StringDisplayItem<Amp1ComponentItem, Amp1Component> { public: using StringDisplayItem::StringDisplayItem; };
class Amp2ComponentItem : public StringDisplayItem<Amp2ComponentItem, Amp2Component> { public: using StringDisplayItem::StringDisplayItem; };
class Amp3ComponentItem : public StringDisplayItem<Amp3ComponentItem, Amp3Component> { public: using StringDisplayItem::StringDisplayItem; };
class Amp4ComponentItem : public StringDisplayItem<Amp4ComponentItem, Amp4Component> { public: using StringDisplayItem::StringDisplayItem; };
class Amp5ComponentItem : public StringDisplayItem<Amp5ComponentItem, Amp5Component> { public: using StringDisplayItem::StringDisplayItem; };
class Amp6ComponentItem : public StringDisplayItem<Amp6ComponentItem, Amp6Component> { public: using StringDisplayItem::StringDisplayItem; };

class MidiNote1ComponentItem : public StringDisplayItem<MidiNote1ComponentItem, MidiNote1Component> { public: using StringDisplayItem::StringDisplayItem; };
class MidiNote2ComponentItem : public StringDisplayItem<MidiNote2ComponentItem, MidiNote2Component> { public: using StringDisplayItem::StringDisplayItem; };
class MidiNote3ComponentItem : public StringDisplayItem<MidiNote3ComponentItem, MidiNote3Component> { public: using StringDisplayItem::StringDisplayItem; };
class MidiNote4ComponentItem : public StringDisplayItem<MidiNote4ComponentItem, MidiNote4Component> { public: using StringDisplayItem::StringDisplayItem; };
class MidiNote5ComponentItem : public StringDisplayItem<MidiNote5ComponentItem, MidiNote5Component> { public: using StringDisplayItem::StringDisplayItem; };
class MidiNote6ComponentItem : public StringDisplayItem<MidiNote6ComponentItem, MidiNote6Component> { public: using StringDisplayItem::StringDisplayItem; };

class Semitones1ComponentItem : public StringDisplayItem<Semitones1ComponentItem, Semitones1Component> { public: using StringDisplayItem::StringDisplayItem; };
class Semitones2ComponentItem : public StringDisplayItem<Semitones2ComponentItem, Semitones2Component> { public: using StringDisplayItem::StringDisplayItem; };
class Semitones3ComponentItem : public StringDisplayItem<Semitones3ComponentItem, Semitones3Component> { public: using StringDisplayItem::StringDisplayItem; };
class Semitones4ComponentItem : public StringDisplayItem<Semitones4ComponentItem, Semitones4Component> { public: using StringDisplayItem::StringDisplayItem; };
class Semitones5ComponentItem : public StringDisplayItem<Semitones5ComponentItem, Semitones5Component> { public: using StringDisplayItem::StringDisplayItem; };
class Semitones6ComponentItem : public StringDisplayItem<Semitones6ComponentItem, Semitones6Component> { public: using StringDisplayItem::StringDisplayItem; };
// clang-format on

// Registers the 18 read-out types, "Amp6" to "Amp1", "MidiNote6" to "MidiNote1", then
// "Semitones6" to "Semitones1", one factory each.
void registerDisplayItems (foleys::MagicGUIBuilder& builder);
