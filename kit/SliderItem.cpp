/*
 * Shows a slider that can be bound to a processor parameter and drawn from an image of stacked
 * frames. update() applies the element's properties in a fixed order: style and text box,
 * attachment, explicit range, filmstrip. The range follows the attachment because making an
 * attachment sets the slider's range itself. When painting with a filmstrip, the slider's value
 * selects a frame and the frame selects a band of the image.
 */
#include "kit/SliderItem.h"

#include "kit/MagicProcessorState.h"

namespace foleys
{

void FilmstripSlider::setFilmstrip (const juce::Image& image, int frames)
{
    filmstrip = image;
    // A missing or unreadable count arrives as 0 and becomes 1, which makes the whole image a
    // single frame.
    numFrames = juce::jmax (1, frames);
    repaint();
}

void FilmstripSlider::clearFilmstrip()
{
    filmstrip = {};
    numFrames = 0;
    repaint();
}

int FilmstripSlider::getCurrentFrame()
{
    // One frame leaves nothing to choose, and an empty range has no proportion to compute.
    if (numFrames <= 1 || getMaximum() <= getMinimum())
        return 0;

    // The proportion follows the slider's own mapping, including any skew. With 101 frames and a
    // linear range of 0 to 10, a value of 2.5 gives 0.25 and so frame 25; the maximum gives frame
    // 100, the last one.
    const auto proportion = juce::jlimit (0.0, 1.0, valueToProportionOfLength (getValue()));
    return juce::jlimit (0, numFrames - 1, juce::roundToInt (proportion * (numFrames - 1)));
}

juce::Rectangle<int> FilmstripSlider::getFrameArea (int frame) const
{
    if (!filmstrip.isValid() || numFrames <= 0)
        return {};

    // Frames lie one below the other. An image 6464 pixels high with 101 frames has 64 per frame,
    // so frame 25 starts at y = 1600. The division drops a remainder, and more frames than pixel
    // rows give height 0, for which paint() draws nothing.
    const auto frameHeight = filmstrip.getHeight() / numFrames;
    return { 0, juce::jlimit (0, numFrames - 1, frame) * frameHeight, filmstrip.getWidth(), frameHeight };
}

void FilmstripSlider::paint (juce::Graphics& g)
{
    if (!filmstrip.isValid())
    {
        juce::Slider::paint (g);
        return;
    }

    const auto frame = getFrameArea (getCurrentFrame());
    if (frame.isEmpty())
        return;

    // The look-and-feel's layout leaves the text box its room; the frame is centred in the rest
    // and keeps its proportions.
    const auto area = getLookAndFeel().getSliderLayout (*this).sliderBounds.toFloat();
    g.drawImage (filmstrip.getClippedImage (frame), area, juce::RectanglePlacement::centred);
}

namespace
{
juce::Slider::SliderStyle sliderStyleFromText (const juce::String& text, juce::Rectangle<int> area)
{
    static const std::pair<const char*, juce::Slider::SliderStyle> styles[] = {
        { "linear-horizontal", juce::Slider::LinearHorizontal },
        { "linear-vertical", juce::Slider::LinearVertical },
        { "linear-bar", juce::Slider::LinearBar },
        { "linear-bar-vertical", juce::Slider::LinearBarVertical },
        { "rotary", juce::Slider::Rotary },
        { "rotary-horizontal", juce::Slider::RotaryHorizontalDrag },
        { "rotary-vertical", juce::Slider::RotaryVerticalDrag },
        { "rotary-horizontal-vertical", juce::Slider::RotaryHorizontalVerticalDrag },
        { "inc-dec", juce::Slider::IncDecButtons },
    };

    // The match is exact and case-sensitive, so "Rotary" falls through to the choice by shape.
    for (const auto& [name, style] : styles)
        if (text == name)
            return style;

    // "auto" and anything unknown: a bar for wide places, a knob otherwise.
    return area.getWidth() > 2 * area.getHeight() ? juce::Slider::LinearHorizontal
                                                  : juce::Slider::RotaryHorizontalVerticalDrag;
}

// Empty or unknown text puts the box below the slider.
juce::Slider::TextEntryBoxPosition textBoxFromText (const juce::String& text)
{
    if (text == "no-textbox")
        return juce::Slider::NoTextBox;
    if (text == "textbox-above")
        return juce::Slider::TextBoxAbove;
    if (text == "textbox-left")
        return juce::Slider::TextBoxLeft;
    if (text == "textbox-right")
        return juce::Slider::TextBoxRight;
    return juce::Slider::TextBoxBelow;
}
} // namespace

SliderItem::SliderItem (MagicGUIBuilder& builder, const juce::ValueTree& node)
    : GuiItem (builder, node)
{
    setColourTranslation ({ { "slider-background", juce::Slider::backgroundColourId },
                            { "slider-thumb", juce::Slider::thumbColourId },
                            { "slider-track", juce::Slider::trackColourId },
                            { "rotary-fill", juce::Slider::rotarySliderFillColourId },
                            { "rotary-outline", juce::Slider::rotarySliderOutlineColourId },
                            { "slider-text", juce::Slider::textBoxTextColourId },
                            { "slider-text-background", juce::Slider::textBoxBackgroundColourId },
                            { "slider-text-highlight", juce::Slider::textBoxHighlightColourId },
                            { "slider-text-outline", juce::Slider::textBoxOutlineColourId } });
    addAndMakeVisible (slider);
}

SliderItem::~SliderItem()
{
    // The attachment listens to the slider: it goes first.
    attachment.reset();
}

std::unique_ptr<GuiItem> SliderItem::factory (MagicGUIBuilder& builder, const juce::ValueTree& node)
{
    return std::make_unique<SliderItem> (builder, node);
}

void SliderItem::resized()
{
    GuiItem::resized();
    // "auto" picks bar or knob by the shape of the place, which is known only now.
    slider.setSliderStyle (
        sliderStyleFromText (getProperty ("slider-type").toString().trim(), getClientBounds()));
}

void SliderItem::update()
{
    // This may run before the item has a size, when "auto" can only give a knob; resized() chooses
    // again.
    slider.setSliderStyle (
        sliderStyleFromText (getProperty ("slider-type").toString().trim(), getClientBounds()));
    slider.setTextBoxStyle (textBoxFromText (getProperty ("slider-textbox").toString().trim()), false, 80,
                            20);

    const auto parameterId = getProperty ("parameter").toString();
    // An attachment is kept while its id stays the same. attachedId is set only on success, so an
    // id that was not found is tried again at the next update, and an emptied id detaches the
    // slider.
    if (parameterId != attachedId || (attachment == nullptr && parameterId.isNotEmpty()))
    {
        attachment.reset();
        attachedId.clear();
        // Only a state with a processor has parameters; with another kind the slider stays
        // unattached.
        if (auto* state = dynamic_cast<MagicProcessorState*> (&getMagicState()))
        {
            if (auto* parameter = state->getParameter (parameterId))
            {
                attachment = std::make_unique<juce::SliderParameterAttachment> (*parameter, slider, nullptr);
                attachedId = parameterId;
            }
        }
    }

    // The attachment gives the parameter's range; an explicit range narrows it or stands alone.
    const auto minText = getProperty ("min-value").toString().trim();
    const auto maxText = getProperty ("max-value").toString().trim();
    // Both ends are needed and the maximum has to be the greater, otherwise the range stays as it
    // is. A missing or negative interval becomes 0, which means no steps.
    if (minText.isNotEmpty() && maxText.isNotEmpty() && maxText.getDoubleValue() > minText.getDoubleValue())
    {
        slider.setRange (minText.getDoubleValue(), maxText.getDoubleValue(),
                         juce::jmax (0.0, getProperty ("interval").toString().getDoubleValue()));
        // The new range may have clipped or snapped the slider's value, so the parameter's value
        // is sent to it again.
        if (attachment != nullptr)
            attachment->sendInitialUpdate();
    }

    const auto filmstripName = getProperty ("filmstrip").toString().trim();
    if (filmstripName.isNotEmpty())
    {
        // A name that yields no image returns the slider to its ordinary drawing. Repeated updates
        // are cheap while the image cache still holds the decoded image.
        const auto image = magicBuilder.findImage (filmstripName);
        if (image.isValid())
            slider.setFilmstrip (image, getProperty ("num-filmstrip-images").toString().getIntValue());
        else
            slider.clearFilmstrip();
    }
}

} // namespace foleys
