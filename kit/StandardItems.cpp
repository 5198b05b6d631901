/*
 * Implements the stock item types and registers them by name with the builder. An item wraps one
 * component: the constructor shows it and names its colour properties, if it has some, while
 * update() reads the element's properties, looks up the level source or parameter they name and
 * connects it. Since update() runs again after an edit, the items here that hold a parameter
 * attachment drop the old one before making another. Meter and plot poll their level source on a
 * timer, and keyboard and drum pads share the state's MidiKeyboardState, so a note played on one
 * shows on the other.
 */
#include "kit/MagicGUIBuilder.h"

#include "kit/GuiItem.h"
#include "kit/MagicLevelSource.h"
#include "kit/MagicProcessorState.h"
#include "kit/SliderItem.h"

#include <array>

namespace foleys
{

namespace
{

// The level source an item names with "source", or null.
MagicLevelSource* levelSourceOf (GuiItem& item)
{
    const auto id = item.getProperty ("source").toString();
    // An empty text is turned away first, because a juce::Identifier must not be empty. An unknown
    // id, or an object of another type, also gives null, so callers treat null as nothing to draw.
    return id.isEmpty() ? nullptr : item.getMagicState().getObjectWithType<MagicLevelSource> (id);
}

// Null when the GUI runs on a plain MagicGUIState without a processor; items then stay unattached
// instead of failing.
MagicProcessorState* processorStateOf (GuiItem& item)
{
    return dynamic_cast<MagicProcessorState*> (&item.getMagicState());
}

juce::RangedAudioParameter* parameterOf (GuiItem& item, const juce::String& id)
{
    auto* state = processorStateOf (item);
    return state != nullptr && id.isNotEmpty() ? state->getParameter (id) : nullptr;
}

template <typename ItemType>
std::unique_ptr<GuiItem> makeItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
{
    return std::make_unique<ItemType> (builder, node);
}

// The match is exact and case-sensitive: "top-left" is found, while "Top-Left" or an empty text
// gives the fallback. "left" and "right" are short forms of the vertically centred ones.
juce::Justification justificationFromText (const juce::String& text, juce::Justification fallback)
{
    static const std::pair<const char*, int> justifications[] = {
        { "left", juce::Justification::centredLeft },
        { "right", juce::Justification::centredRight },
        { "centred", juce::Justification::centred },
        { "centred-left", juce::Justification::centredLeft },
        { "centred-right", juce::Justification::centredRight },
        { "top-left", juce::Justification::topLeft },
        { "top-right", juce::Justification::topRight },
        { "centred-top", juce::Justification::centredTop },
        { "centred-bottom", juce::Justification::centredBottom },
    };
    for (const auto& [name, flags] : justifications)
        if (text == name)
            return juce::Justification (flags);
    return fallback;
}

// ---------------------------------------------------------------------------------------------

class LabelItem : public GuiItem
{
public:
    LabelItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
    {
        setColourTranslation ({ { "label-background", juce::Label::backgroundColourId },
                                { "label-outline", juce::Label::outlineColourId },
                                { "label-text", juce::Label::textColourId } });
        addAndMakeVisible (label);
    }

    juce::Component* getWrappedComponent() override { return &label; }

    void update() override
    {
        label.setText (getProperty ("text").toString(), juce::dontSendNotification);
        label.setJustificationType (
            justificationFromText (getProperty ("justification").toString(), juce::Justification::centred));
        const auto fontSize = getProperty ("font-size").toString().getFloatValue();
        if (fontSize > 0.0f)
            label.setFont (juce::Font (fontSize));
        // A true bool converts to "1" as well, so a flag stored as a bool or as that text turns
        // editing on; any other text leaves the label read-only.
        label.setEditable (getProperty ("editable").toString() == "1");
    }

private:
    juce::Label label;
};

// ---------------------------------------------------------------------------------------------

// A button showing "text", attached to the host parameter that "parameter" names, if any.
template <typename ButtonType> class ButtonItem : public GuiItem
{
public:
    ButtonItem (MagicGUIBuilder& builder, const juce::ValueTree& node,
                std::vector<std::pair<juce::Identifier, int>> translation)
        : GuiItem (builder, node)
    {
        setColourTranslation (std::move (translation));
        addAndMakeVisible (button);
    }

    // The attachment listens to the button and must let go of it while the button still exists.
    ~ButtonItem() override { attachment.reset(); }

    juce::Component* getWrappedComponent() override { return &button; }
    juce::String getControlledParameterID() const override { return attachedId; }

    void update() override
    {
        button.setButtonText (getProperty ("text").toString());

        const auto id = getProperty ("parameter").toString();
        // The old attachment goes before a new one is made, so the button never drives two
        // parameters. If no parameter is found, the id stays empty and getControlledParameterID()
        // reports none.
        attachment.reset();
        attachedId.clear();
        if (auto* parameter = parameterOf (*this, id))
        {
            // An attached text button becomes a switch; a toggle button is one already.
            button.setClickingTogglesState (true);
            // The attachment passes the button's toggle state to the parameter, which is why a
            // click has to change that state. Making it also shows the parameter's present value
            // on the button.
            attachment = std::make_unique<juce::ButtonParameterAttachment> (*parameter, button, nullptr);
            attachedId = id;
        }
    }

protected:
    ButtonType button;

private:
    std::unique_ptr<juce::ButtonParameterAttachment> attachment;
    juce::String attachedId;
};

// Adds the "onClick" trigger to the shared button. It is independent of the attachment, so a
// button with both a parameter and a trigger switches the one and runs the other on the same
// click.
class TextButtonItem : public ButtonItem<juce::TextButton>
{
public:
    TextButtonItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : ButtonItem (builder, node,
                      { { "button-color", juce::TextButton::buttonColourId },
                        { "button-on-color", juce::TextButton::buttonOnColourId },
                        { "button-off-text", juce::TextButton::textColourOffId },
                        { "button-on-text", juce::TextButton::textColourOnId } })
    {
        // The trigger is looked up at the click, so one registered or replaced later still runs.
        button.onClick = [this]
        {
            const auto trigger = getProperty ("onClick").toString();
            if (trigger.isNotEmpty())
                getMagicState().runTrigger (trigger);
        };
    }
};

class ToggleButtonItem : public ButtonItem<juce::ToggleButton>
{
public:
    ToggleButtonItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : ButtonItem (builder, node,
                      { { "toggle-text", juce::ToggleButton::textColourId },
                        { "toggle-tick", juce::ToggleButton::tickColourId },
                        { "toggle-tick-disabled", juce::ToggleButton::tickDisabledColourId } })
    {
    }
};

// ---------------------------------------------------------------------------------------------

class ComboBoxItem : public GuiItem
{
public:
    ComboBoxItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
    {
        setColourTranslation ({ { "combo-background", juce::ComboBox::backgroundColourId },
                                { "combo-text", juce::ComboBox::textColourId },
                                { "combo-outline", juce::ComboBox::outlineColourId },
                                { "combo-button", juce::ComboBox::buttonColourId },
                                { "combo-arrow", juce::ComboBox::arrowColourId } });
        addAndMakeVisible (comboBox);
    }

    ~ComboBoxItem() override { attachment.reset(); }

    juce::Component* getWrappedComponent() override { return &comboBox; }
    juce::String getControlledParameterID() const override { return attachedId; }

    void update() override
    {
        // Detach before clearing: with the attachment gone and notifications off, emptying the
        // list cannot reach the parameter as a new value. Clearing also frees the item ids for the
        // list added below.
        attachment.reset();
        attachedId.clear();
        comboBox.clear (juce::dontSendNotification);

        const auto id = getProperty ("parameter").toString();
        if (auto* parameter = parameterOf (*this, id))
        {
            // The attachment selects by index, so the items follow the parameter's own steps.
            auto choices = parameter->getAllValueStrings();
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
                choices = choice->choices;

            // A stepped float parameter names no states of its own: its texts at each step do.
            const auto& range = parameter->getNormalisableRange();
            // Counts both ends: a range of 0 to 10 with interval 2.5 gives 10 / 2.5 + 1 = 5 steps.
            // An interval of 0 means a continuous range and gives 0 steps, so no texts are made
            // for it.
            const auto steps =
                range.interval > 0.0f ? int ((range.end - range.start) / range.interval) + 1 : 0;
            // At least two steps keep steps - 1 from being 0 in the division, and the upper bound
            // keeps a fine range from filling the menu: 0 to 10 by 0.01 has about 1000 steps and
            // adds none. With 5 steps the texts are taken at 0, 0.25, 0.5, 0.75 and 1.
            if (choices.isEmpty() && steps >= 2 && steps <= 256)
                for (int i = 0; i < steps; ++i)
                    choices.add (parameter->getText (float (i) / float (steps - 1), 32));
            // Item ids start at 1 because a combo box keeps 0 for no selection. The items must be
            // in place before the attachment is made, since that selects the parameter's current
            // one straight away.
            comboBox.addItemList (choices, 1);
            attachment = std::make_unique<juce::ComboBoxParameterAttachment> (*parameter, comboBox, nullptr);
            attachedId = id;
        }
    }

private:
    juce::ComboBox comboBox;
    std::unique_ptr<juce::ComboBoxParameterAttachment> attachment;
    juce::String attachedId;
};

// ---------------------------------------------------------------------------------------------

// Bars of a level source's channels: RMS filled, the held peak as a line, on a dB scale.
class MeterComponent : public juce::Component, private juce::Timer
{
public:
    enum ColourIds
    {
        backgroundColourId = 0x2201001,
        barColourId,
        peakColourId,
    };

    MeterComponent()
    {
        // The defaults are set on the component itself, because JUCE's look-and-feels have no
        // colours under these ids; a colour property of the item replaces them.
        setColour (backgroundColourId, juce::Colours::black);
        setColour (barColourId, juce::Colours::green);
        setColour (peakColourId, juce::Colours::yellow);
        startTimerHz (30);
    }

    // The meter borrows the source, which must outlive it or be replaced here first. Null is
    // allowed and leaves just the background.
    void setSource (MagicLevelSource* newSource)
    {
        source = newSource;
        repaint();
    }

    // The place of a level on the meter, 0 at -60 dB and below, 1 at 0 dB.
    static float levelToProportion (float gain)
    {
        // A gain of 0.1 is -20 dB, so (-20 + 60) / 60 gives about 0.67. A gain of 0 is read as -60
        // dB and gives 0; a gain above 1 is clamped to 1.
        return juce::jlimit (0.0f, 1.0f, (juce::Decibels::gainToDecibels (gain, -60.0f) + 60.0f) / 60.0f);
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (findColour (backgroundColourId));
        if (source == nullptr || source->getNumChannels() <= 0)
            return;

        const auto numChannels = source->getNumChannels();
        auto area = getLocalBounds().toFloat().reduced (1.0f);
        // The width is shared evenly and each bar is cut off the left of what remains: 102 pixels
        // less the 1 pixel rim on both sides leave 100, so two channels get 50 each, 48 after the
        // gap.
        const auto barWidth = area.getWidth() / float (numChannels);
        for (int ch = 0; ch < numChannels; ++ch)
        {
            auto bar = area.removeFromLeft (barWidth).reduced (1.0f, 0.0f);
            const auto rmsHeight = bar.getHeight() * levelToProportion (source->getRMSvalue (ch));
            const auto peakY =
                bar.getBottom() - bar.getHeight() * levelToProportion (source->getMaxValue (ch));
            g.setColour (findColour (barColourId));
            g.fillRect (bar.withTop (bar.getBottom() - rmsHeight));
            g.setColour (findColour (peakColourId));
            g.drawHorizontalLine (juce::roundToInt (peakY), bar.getX(), bar.getRight());
        }
    }

private:
    // The source sends no notice of new levels, so the meter polls it at the rate set in the
    // constructor; without a source the tick does nothing.
    void timerCallback() override
    {
        if (source != nullptr)
            repaint();
    }

    MagicLevelSource* source = nullptr;
};

class MeterItem : public GuiItem
{
public:
    MeterItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
    {
        setColourTranslation ({ { "meter-background-color", MeterComponent::backgroundColourId },
                                { "meter-bar-color", MeterComponent::barColourId },
                                { "meter-max-color", MeterComponent::peakColourId } });
        addAndMakeVisible (meter);
    }

    juce::Component* getWrappedComponent() override { return &meter; }

    void update() override { meter.setSource (levelSourceOf (*this)); }

private:
    MeterComponent meter;
};

// ---------------------------------------------------------------------------------------------

// The recent RMS history of a level source (all channels averaged), newest at the right.
class PlotComponent : public juce::Component, private juce::Timer
{
public:
    enum ColourIds
    {
        plotColourId = 0x2202001,
        plotFillColourId,
    };

    PlotComponent()
    {
        setColour (plotColourId, juce::Colours::orange);
        setColour (plotFillColourId, juce::Colours::transparentBlack);
        history.fill (0.0f);
        startTimerHz (30);
    }

    void setSource (MagicLevelSource* newSource)
    {
        source = newSource;
        // A new source starts from silence, so the old one's levels are not shown as its past. An
        // update of the item comes through here too and restarts the curve.
        history.fill (0.0f);
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        if (area.isEmpty())
            return;

        juce::Path path;
        // 128 points have 127 gaps between them, so the first lies on the left edge and the last
        // on the right: 254 pixels give a step of 2.
        const auto step = area.getWidth() / float (history.size() - 1);
        for (size_t i = 0; i < history.size(); ++i)
        {
            // writeIndex is the slot written next and thus holds the oldest value. With writeIndex
            // 5 the loop reads slots 5 to 127 and then 0 to 4, ending on the newest.
            const auto value = history[(writeIndex + i) % history.size()];
            const juce::Point<float> point (area.getX() + step * float (i),
                                            area.getBottom() -
                                                area.getHeight() * MeterComponent::levelToProportion (value));
            if (i == 0)
                path.startNewSubPath (point);
            else
                path.lineTo (point);
        }

        const auto fill = findColour (plotFillColourId);
        if (!fill.isTransparent())
        {
            // The curve is open. For the fill, a copy is led down to both bottom corners and
            // closed, while the line is drawn from the original so that no edge appears along the
            // sides.
            auto filled = path;
            filled.lineTo (area.getBottomRight());
            filled.lineTo (area.getBottomLeft());
            filled.closeSubPath();
            g.setColour (fill);
            g.fillPath (filled);
        }

        g.setColour (findColour (plotColourId));
        g.strokePath (path, juce::PathStrokeType (1.5f));
    }

private:
    // Stores one history value per tick: at 30 ticks a second, 128 slots span a little over 4
    // seconds. The slot gets the mean over the channels, so RMS values of 0.2 and 0.4 store 0.3;
    // with no channels set up it gets 0 and the curve keeps moving.
    void timerCallback() override
    {
        if (source == nullptr)
            return;

        float sum = 0.0f;
        const auto numChannels = source->getNumChannels();
        for (int ch = 0; ch < numChannels; ++ch)
            sum += source->getRMSvalue (ch);
        history[writeIndex] = numChannels > 0 ? sum / float (numChannels) : 0.0f;
        writeIndex = (writeIndex + 1) % history.size();
        repaint();
    }

    MagicLevelSource* source = nullptr;
    std::array<float, 128> history{};
    size_t writeIndex = 0;
};

class PlotItem : public GuiItem
{
public:
    PlotItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
    {
        setColourTranslation ({ { "plot-color", PlotComponent::plotColourId },
                                { "plot-fill-color", PlotComponent::plotFillColourId } });
        addAndMakeVisible (plot);
    }

    juce::Component* getWrappedComponent() override { return &plot; }

    void update() override { plot.setSource (levelSourceOf (*this)); }

private:
    PlotComponent plot;
};

// ---------------------------------------------------------------------------------------------

// A handle dragged over an area that sets two parameters, x to the right and y upwards.
class XYDragComponent : public juce::Component
{
public:
    enum ColourIds
    {
        handleColourId = 0x2203001,
        lineColourId,
    };

    XYDragComponent()
    {
        setColour (handleColourId, juce::Colours::orange);
        setColour (lineColourId, juce::Colours::silver.withAlpha (0.5f));
    }

    // Either parameter may be null, which leaves that axis fixed in the middle. Old attachments
    // are dropped before the pointers change. The callbacks only repaint, because paint() reads
    // the position from the parameters themselves.
    void attach (juce::RangedAudioParameter* x, juce::RangedAudioParameter* y)
    {
        xAttachment.reset();
        yAttachment.reset();
        xParameter = x;
        yParameter = y;
        if (x != nullptr)
            xAttachment = std::make_unique<juce::ParameterAttachment> (
                *x, [this] (float) { repaint(); }, nullptr);
        if (y != nullptr)
            yAttachment = std::make_unique<juce::ParameterAttachment> (
                *y, [this] (float) { repaint(); }, nullptr);
        repaint();
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        const auto x =
            area.getX() + area.getWidth() * (xParameter != nullptr ? xParameter->getValue() : 0.5f);
        const auto y =
            area.getBottom() - area.getHeight() * (yParameter != nullptr ? yParameter->getValue() : 0.5f);
        g.setColour (findColour (lineColourId));
        g.drawVerticalLine (juce::roundToInt (x), area.getY(), area.getBottom());
        g.drawHorizontalLine (juce::roundToInt (y), area.getX(), area.getRight());
        g.setColour (findColour (handleColourId));
        g.fillEllipse (x - 5.0f, y - 5.0f, 10.0f, 10.0f);
    }

    // Gestures open before the first value is set, so that the host sees the press, the drag and
    // the release as one change. Calling mouseDrag() brings the handle to the pointer even if the
    // mouse does not move afterwards.
    void mouseDown (const juce::MouseEvent& event) override
    {
        if (xAttachment != nullptr)
            xAttachment->beginGesture();
        if (yAttachment != nullptr)
            yAttachment->beginGesture();
        mouseDrag (event);
    }

    void mouseDrag (const juce::MouseEvent& event) override
    {
        const auto area = getLocalBounds().toFloat();
        if (area.isEmpty())
            return;
        // Drag events go on outside the component, so the position is clamped. In an area of 200
        // by 100, a pointer at (50, 25) gives nx = 50 / 200 = 0.25 and ny = (100 - 25) / 100 =
        // 0.75.
        const auto nx = juce::jlimit (0.0f, 1.0f, (event.position.x - area.getX()) / area.getWidth());
        const auto ny = juce::jlimit (0.0f, 1.0f, (area.getBottom() - event.position.y) / area.getHeight());
        // The attachment expects a value in the parameter's own range, hence the conversion: 0.25
        // on a linear range of 20 to 220 is 70. The handle then follows through the attachment's
        // callback.
        if (xAttachment != nullptr)
            xAttachment->setValueAsPartOfGesture (xParameter->convertFrom0to1 (nx));
        if (yAttachment != nullptr)
            yAttachment->setValueAsPartOfGesture (yParameter->convertFrom0to1 (ny));
    }

    void mouseUp (const juce::MouseEvent&) override
    {
        if (xAttachment != nullptr)
            xAttachment->endGesture();
        if (yAttachment != nullptr)
            yAttachment->endGesture();
    }

private:
    juce::RangedAudioParameter* xParameter = nullptr;
    juce::RangedAudioParameter* yParameter = nullptr;
    std::unique_ptr<juce::ParameterAttachment> xAttachment, yAttachment;
};

class XYDragItem : public GuiItem
{
public:
    XYDragItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
    {
        setColourTranslation ({ { "xy-drag-handle", XYDragComponent::handleColourId },
                                { "xy-lines", XYDragComponent::lineColourId } });
        addAndMakeVisible (dragArea);
    }

    ~XYDragItem() override { dragArea.attach (nullptr, nullptr); }

    juce::Component* getWrappedComponent() override { return &dragArea; }

    void update() override
    {
        dragArea.attach (parameterOf (*this, getProperty ("parameter-x").toString()),
                         parameterOf (*this, getProperty ("parameter-y").toString()));
    }

private:
    XYDragComponent dragArea;
};

// ---------------------------------------------------------------------------------------------

class KeyboardItem : public GuiItem
{
public:
    // The keyboard refers to the state's MidiKeyboardState instead of owning one, so the state has
    // to outlive the item.
    KeyboardItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
        , keyboard (builder.getMagicState().getKeyboardState(),
                    juce::MidiKeyboardComponent::horizontalKeyboard)
    {
        setColourTranslation ({ { "white-note-color", juce::MidiKeyboardComponent::whiteNoteColourId },
                                { "black-note-color", juce::MidiKeyboardComponent::blackNoteColourId },
                                { "key-down-color", juce::MidiKeyboardComponent::keyDownOverlayColourId } });
        addAndMakeVisible (keyboard);
    }

    juce::Component* getWrappedComponent() override { return &keyboard; }

    void update() override
    {
        const auto keyWidth = getProperty ("key-width").toString().getFloatValue();
        if (keyWidth > 0.0f)
            keyboard.setKeyWidth (keyWidth);
        // Tested for empty text rather than for 0, since 0 is a valid key. Numbers outside the
        // MIDI range are clamped: 200 becomes 127.
        const auto lowest = getProperty ("lowest-key").toString().trim();
        if (lowest.isNotEmpty())
            keyboard.setLowestVisibleKey (juce::jlimit (0, 127, lowest.getIntValue()));
    }

private:
    juce::MidiKeyboardComponent keyboard;
};

// ---------------------------------------------------------------------------------------------

// A grid of pads, each playing one note into the keyboard state while it is held; the lowest
// note is at the bottom left.
class DrumpadComponent : public juce::Component, private juce::MidiKeyboardState::Listener
{
public:
    enum ColourIds
    {
        padColourId = 0x2204001,
        padDownColourId,
    };

    explicit DrumpadComponent (juce::MidiKeyboardState& stateToUse)
        : keyboardState (stateToUse)
    {
        setColour (padColourId, juce::Colours::darkgrey);
        setColour (padDownColourId, juce::Colours::orange);
        keyboardState.addListener (this);
    }

    // A pad still held when the component goes would leave its note sounding, so it is released
    // first. The release also reaches this listener and posts a repaint, which the trigger's
    // destructor cancels.
    ~DrumpadComponent() override
    {
        if (heldNote >= 0)
            keyboardState.noteOff (1, heldNote, 0.0f);
        keyboardState.removeListener (this);
    }

    // Clamping keeps at least one column and row, so paint() never divides by 0. A large grid can
    // run past note 127; those pads are drawn but play nothing.
    void setGrid (int newColumns, int newRows, int newBaseNote)
    {
        columns = juce::jlimit (1, 16, newColumns);
        rows = juce::jlimit (1, 16, newRows);
        baseNote = juce::jlimit (0, 127, newBaseNote);
        repaint();
    }

    // The note of the pad under a point, or -1.
    int noteAt (juce::Point<float> position) const
    {
        const auto area = getLocalBounds().toFloat();
        if (!area.contains (position) || area.isEmpty())
            return -1;
        // The point is scaled to pads and cut to a whole number. In a 4 by 4 grid of 200 by 200
        // pixels with base note 36, (120, 30) gives column 2, row int (170 * 4 / 200) = 3 and note
        // 36 + 3 * 4 + 2 = 50.
        const auto column =
            juce::jmin (columns - 1, int ((position.x - area.getX()) * float (columns) / area.getWidth()));
        // Rows count from the bottom. A point on the very top edge gives exactly rows, which the
        // minimum brings back to the last row.
        const auto row =
            juce::jmin (rows - 1, int ((area.getBottom() - position.y) * float (rows) / area.getHeight()));
        const auto note = baseNote + row * columns + column;
        return note <= 127 ? note : -1;
    }

    void paint (juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat();
        const auto padWidth = area.getWidth() / float (columns), padHeight = area.getHeight() / float (rows);
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column)
            {
                const auto note = baseNote + row * columns + column;
                const juce::Rectangle<float> pad (area.getX() + padWidth * float (column),
                                                  area.getBottom() - padHeight * float (row + 1), padWidth,
                                                  padHeight);
                // Asks the shared state, not heldNote, so a pad also lights for notes on channel 1
                // that come from elsewhere. Pads past note 127 stay in the idle colour.
                const auto down = note <= 127 && keyboardState.isNoteOn (1, note);
                g.setColour (findColour (down ? padDownColourId : padColourId));
                g.fillRoundedRectangle (pad.reduced (2.0f), 3.0f);
            }
    }

    void mouseDown (const juce::MouseEvent& event) override
    {
        heldNote = noteAt (event.position);
        if (heldNote >= 0)
            keyboardState.noteOn (1, heldNote, 1.0f);
    }

    // Releases the note that was started, wherever the pointer is now, so dragging to another pad
    // does not end the wrong one. -1 marks that nothing is held, which also keeps the destructor
    // from sending a second note-off.
    void mouseUp (const juce::MouseEvent&) override
    {
        if (heldNote >= 0)
            keyboardState.noteOff (1, heldNote, 0.0f);
        heldNote = -1;
    }

private:
    // Notes may arrive from the audio thread; the updater posts its one prepared message.
    void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override
    {
        repaintTrigger.triggerAsyncUpdate();
    }
    void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override
    {
        repaintTrigger.triggerAsyncUpdate();
    }

    // Turns the notes that arrive before the message thread gets round to them into a single
    // repaint there.
    struct RepaintTrigger : juce::AsyncUpdater
    {
        explicit RepaintTrigger (juce::Component& c)
            : component (c)
        {
        }
        ~RepaintTrigger() override { cancelPendingUpdate(); }
        void handleAsyncUpdate() override { component.repaint(); }
        juce::Component& component;
    };

    juce::MidiKeyboardState& keyboardState;
    RepaintTrigger repaintTrigger{ *this };
    int columns = 4, rows = 4, baseNote = 36;
    int heldNote = -1;
};

class DrumpadItem : public GuiItem
{
public:
    DrumpadItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
        , pads (builder.getMagicState().getKeyboardState())
    {
        setColourTranslation ({ { "pad-color", DrumpadComponent::padColourId },
                                { "pad-down-color", DrumpadComponent::padDownColourId } });
        addAndMakeVisible (pads);
    }

    juce::Component* getWrappedComponent() override { return &pads; }

    void update() override
    {
        const auto read = [this] (const char* name, int fallback)
        {
            // A missing property takes the default. Text that is no number reads as 0, which
            // setGrid() then brings into range.
            const auto text = getProperty (name).toString().trim();
            return text.isEmpty() ? fallback : text.getIntValue();
        };
        pads.setGrid (read ("columns", 4), read ("rows", 4), read ("base-note", 36));
    }

private:
    DrumpadComponent pads;
};

// ---------------------------------------------------------------------------------------------

// Lists which controller moves which parameter; a click on the list forgets every mapping.
class MidiLearnComponent : public juce::Component, private juce::Timer
{
public:
    // Mappings can change without notice while controllers are being learned, so the list is
    // polled twice a second.
    MidiLearnComponent() { startTimerHz (2); }

    void setState (MagicProcessorState* newState)
    {
        state = newState;
        refresh();
    }

    juce::String getText() const { return text; }

    void paint (juce::Graphics& g) override
    {
        g.setColour (findColour (juce::Label::textColourId));
        g.drawFittedText (text, getLocalBounds().reduced (2), juce::Justification::topLeft, 16);
    }

    void mouseDown (const juce::MouseEvent&) override
    {
        if (state != nullptr)
            state->getMidiLearn().clearMappings();
        refresh();
    }

private:
    void timerCallback() override { refresh(); }

    // Rebuilds the whole list and compares it with the shown text, so the polling repaints only
    // after a change. Controller 7 mapped to "gain" gives the line "CC 7: gain"; an empty id means
    // that the controller is unmapped.
    void refresh()
    {
        juce::StringArray lines;
        if (state != nullptr)
            for (int cc = 0; cc < 128; ++cc)
            {
                const auto id = state->getMidiLearn().getMappedParameter (cc);
                if (id.isNotEmpty())
                    lines.add ("CC " + juce::String (cc) + ": " + id);
            }

        const auto newText = lines.isEmpty() ? juce::String ("No MIDI mapping") : lines.joinIntoString ("\n");
        if (newText != text)
        {
            text = newText;
            repaint();
        }
    }

    MagicProcessorState* state = nullptr;
    juce::String text;
};

class MidiLearnItem : public GuiItem
{
public:
    MidiLearnItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
    {
        addAndMakeVisible (learn);
    }

    juce::Component* getWrappedComponent() override { return &learn; }
    // A null state is fine here: the list then says that there is no mapping, and a click has
    // nothing to clear.
    void update() override { learn.setState (processorStateOf (*this)); }

private:
    MidiLearnComponent learn;
};

// ---------------------------------------------------------------------------------------------

// A list of the texts in "list-items", separated by ";".
class ListBoxItem : public GuiItem, private juce::ListBoxModel
{
public:
    ListBoxItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
    {
        setColourTranslation ({ { "list-background", juce::ListBox::backgroundColourId },
                                { "list-outline", juce::ListBox::outlineColourId },
                                { "list-text", juce::ListBox::textColourId } });
        // The item is its list's own model. It is set in the constructor's body, when the entries
        // exist, because the list may ask for the number of rows during this call.
        listBox.setModel (this);
        addAndMakeVisible (listBox);
    }

    // The entries are destroyed before the list box, so the list must stop asking this model
    // first.
    ~ListBoxItem() override { listBox.setModel (nullptr); }

    juce::Component* getWrappedComponent() override { return &listBox; }

    void update() override
    {
        // "A; B ;;C" gives the three rows A, B and C: blanks round a text are cut and empty parts
        // are dropped.
        entries = juce::StringArray::fromTokens (getProperty ("list-items").toString(), ";", {});
        entries.trim();
        entries.removeEmptyStrings();
        listBox.updateContent();
        // The number of rows may be unchanged while their texts differ, so a repaint is asked for
        // in any case.
        listBox.repaint();
    }

private:
    int getNumRows() override { return entries.size(); }

    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override
    {
        if (selected)
            g.fillAll (listBox.findColour (juce::TextEditor::highlightColourId));
        g.setColour (listBox.findColour (juce::ListBox::textColourId));
        g.drawText (entries[row], 4, 0, width - 8, height, juce::Justification::centredLeft, true);
    }

    juce::ListBox listBox;
    juce::StringArray entries;
};

// ---------------------------------------------------------------------------------------------

class WebBrowserItem : public GuiItem
{
public:
    WebBrowserItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
        : GuiItem (builder, node)
    {
        addAndMakeVisible (browser);
    }

    juce::Component* getWrappedComponent() override { return &browser; }

    void update() override
    {
        const auto url = getProperty ("url").toString();
#if JUCE_WEB_BROWSER
        // An empty address leaves the browser as it is; each update with an address goes to it
        // again.
        if (url.isNotEmpty())
            browser.goToURL (url);
#else
        // Built without a web engine: the page's address stands in for it.
        browser.setText (url, juce::dontSendNotification);
        browser.setJustificationType (juce::Justification::centred);
#endif
    }

private:
#if JUCE_WEB_BROWSER
    juce::WebBrowserComponent browser;
#else
    juce::Label browser;
#endif
};

} // namespace

// The first registration of a name stays, so an item type registered under one of these names
// before this call keeps its place. The slider brings its own factory function; the others go
// through makeItem().
void MagicGUIBuilder::registerJUCEFactories()
{
    registerFactory ("Slider", &SliderItem::factory);
    registerFactory ("ComboBox", &makeItem<ComboBoxItem>);
    registerFactory ("TextButton", &makeItem<TextButtonItem>);
    registerFactory ("ToggleButton", &makeItem<ToggleButtonItem>);
    registerFactory ("Label", &makeItem<LabelItem>);
    registerFactory ("Plot", &makeItem<PlotItem>);
    registerFactory ("XYDragComponent", &makeItem<XYDragItem>);
    registerFactory ("KeyboardComponent", &makeItem<KeyboardItem>);
    registerFactory ("DrumpadComponent", &makeItem<DrumpadItem>);
    registerFactory ("Meter", &makeItem<MeterItem>);
    registerFactory ("MidiLearn", &makeItem<MidiLearnItem>);
    registerFactory ("ListBox", &makeItem<ListBoxItem>);
    registerFactory ("WebBrowserComponent", &makeItem<WebBrowserItem>);
}

} // namespace foleys
