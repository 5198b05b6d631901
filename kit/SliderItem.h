#pragma once

#include "kit/GuiItem.h"

#include <memory>

namespace foleys
{

// A slider that, given a film strip (frames stacked top to bottom), draws the frame for its value
// instead of the look-and-feel's slider.
class FilmstripSlider : public juce::Slider
{
public:
    FilmstripSlider() = default;

    void setFilmstrip (const juce::Image& image, int numFrames);
    void clearFilmstrip();
    bool hasFilmstrip() const { return filmstrip.isValid(); }
    int getNumFrames() const { return numFrames; }

    // The frame the value selects, 0 for the minimum and the last one for the maximum.
    int getCurrentFrame();
    // The frame's area within the film strip.
    juce::Rectangle<int> getFrameArea (int frame) const;

    void paint (juce::Graphics& g) override;

private:
    juce::Image filmstrip;
    int numFrames = 0;
};

// "Slider": attached to the host parameter "parameter"; "slider-type", "slider-textbox",
// "min-value"/"max-value"/"interval", "filmstrip" with "num-filmstrip-images", and colours.
class SliderItem : public GuiItem
{
public:
    SliderItem (MagicGUIBuilder& builder, const juce::ValueTree& node);
    ~SliderItem() override;

    static std::unique_ptr<GuiItem> factory (MagicGUIBuilder& builder, const juce::ValueTree& node);

    juce::Component* getWrappedComponent() override { return &slider; }
    void update() override;
    void resized() override;
    juce::String getControlledParameterID() const override { return attachedId; }

    FilmstripSlider& getSlider() { return slider; }

private:
    FilmstripSlider slider;
    std::unique_ptr<juce::SliderParameterAttachment> attachment;
    juce::String attachedId;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SliderItem)
};

} // namespace foleys
