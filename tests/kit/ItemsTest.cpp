/*
 * Builds GUI items from short XML strings and checks what they show, paint and do to the
 * processor's parameters. The fixture owns a test processor and a builder bound to its state, and
 * its helper turns XML into an item of a fixed 100x60 size, which the pixel positions and bounds
 * below rely on. Tests then take one of two routes: they cast to the wrapped JUCE component and
 * drive it, or they render into an image and compare pixels. The processor's state carries
 * parameters, triggers and level sources between a test and its item, so what a test registers or
 * changes there is what the item sees.
 */
#include "KitTestSupport.h"

#include "kit/MagicLevelSource.h"
#include "kit/SliderItem.h"
#include "kit/View.h"

#include <gtest/gtest.h>

namespace
{

class Items : public ::testing::Test
{
protected:
    std::unique_ptr<foleys::GuiItem> make (const juce::String& xml)
    {
        // The null check lets a failed build reach the caller as a null pointer instead of
        // crashing here.
        auto item = builder->createGuiItem (kittest::parseXml (xml));
        if (item != nullptr)
            item->setBounds (0, 0, 100, 60);
        return item;
    }

    // The reference cast throws std::bad_cast if the XML produced something other than a slider
    // item, so a wrong type fails the test at once.
    static foleys::FilmstripSlider& sliderOf (foleys::GuiItem& item)
    {
        return dynamic_cast<foleys::SliderItem&> (item).getSlider();
    }

    // Runs before every test body, so the parameter map is filled before an item looks up a
    // parameter by its ID.
    void SetUp() override { processor.magicState.updateParameterMap(); }

    // Declared before the builder because the builder is made from this processor's state; members
    // are destroyed in reverse order, so the builder goes first.
    kittest::TestProcessor processor;
    std::unique_ptr<foleys::MagicGUIBuilder> builder = kittest::makeBuilder (processor.magicState);
};

TEST_F (Items, SliderFollowsAndMovesItsParameter)
{
    auto item = make ("<Slider parameter='bend' min-value='1' max-value='48' interval='1'/>");
    auto& slider = sliderOf (*item);
    EXPECT_EQ (item->getControlledParameterID(), "bend");
    EXPECT_EQ (slider.getMinimum(), 1.0);
    EXPECT_EQ (slider.getMaximum(), 48.0);
    EXPECT_EQ (slider.getInterval(), 1.0);
    EXPECT_EQ (slider.getValue(), 48.0);

    // The interval of 1 snaps 10.4 to 10. The synchronous notification makes the change reach the
    // parameter before the next line reads it.
    slider.setValue (10.4, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.bend->get(), 10.0f);

    // The host-facing setter takes a normalised value from 0 to 1, so 20 has to be converted
    // first. The slider is read straight afterwards, without running a message loop.
    processor.bend->setValueNotifyingHost (processor.bend->convertTo0to1 (20.0f));
    EXPECT_EQ (slider.getValue(), 20.0);
}

TEST_F (Items, SliderWithoutRangeTakesTheParametersAndAnUnknownIdAttachesNothing)
{
    auto attached = make ("<Slider parameter='gain'/>");
    EXPECT_EQ (sliderOf (*attached).getMinimum(), 0.0);
    EXPECT_EQ (sliderOf (*attached).getMaximum(), 2.0);
    EXPECT_EQ (sliderOf (*attached).getValue(), 1.0);

    // An ID that matches no parameter still gives a usable slider: it reports no controlled
    // parameter, keeps the range from its own attributes, and moving it leaves the gain at 1.
    auto unknown = make ("<Slider parameter='/No/Such' min-value='0' max-value='5'/>");
    EXPECT_TRUE (unknown->getControlledParameterID().isEmpty());
    EXPECT_EQ (sliderOf (*unknown).getMaximum(), 5.0);
    sliderOf (*unknown).setValue (3.0);
    EXPECT_FLOAT_EQ (processor.gain->get(), 1.0f);
}

TEST_F (Items, SliderTypeAndTextBoxComeFromTheirNames)
{
    struct Case
    {
        const char* attributes;
        juce::Slider::SliderStyle style;
        juce::Slider::TextEntryBoxPosition textBox;
    };
    // The third case names no text box and so pins the default position, below the slider.
    const Case cases[] = {
        { "slider-type='linear-horizontal' slider-textbox='textbox-above'", juce::Slider::LinearHorizontal,
          juce::Slider::TextBoxAbove },
        { "slider-type='rotary-horizontal-vertical' slider-textbox='no-textbox'",
          juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::NoTextBox },
        { "slider-type='linear-vertical'", juce::Slider::LinearVertical, juce::Slider::TextBoxBelow },
        { "slider-type='rotary' slider-textbox='textbox-below'", juce::Slider::Rotary,
          juce::Slider::TextBoxBelow },
    };

    for (const auto& c : cases)
    {
        auto item = make (juce::String ("<Slider ") + c.attributes + "/>");
        EXPECT_EQ (sliderOf (*item).getSliderStyle(), c.style) << c.attributes;
        EXPECT_EQ (sliderOf (*item).getTextBoxPosition(), c.textBox) << c.attributes;
    }
}

TEST_F (Items, SliderColoursComeFromTheirProperties)
{
    // Colours are written as eight hex digits with alpha first, so the outline here is fully
    // transparent.
    auto item = make ("<Slider slider-thumb='FFE3E2DD' slider-text-outline='00000000'/>");
    EXPECT_EQ (sliderOf (*item).findColour (juce::Slider::thumbColourId).getARGB(), 0xffe3e2ddu);
    EXPECT_EQ (sliderOf (*item).findColour (juce::Slider::textBoxOutlineColourId).getARGB(), 0x00000000u);
}

// Renders at scale 1, so image pixels match component pixels; a 100x60 component is sampled at
// (50, 30).
juce::Colour centrePixel (juce::Component& component)
{
    const auto image = component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
    return image.getPixelAt (image.getWidth() / 2, image.getHeight() / 2);
}

TEST_F (Items, FilmstripDrawsTheFrameOfTheCurrentValue)
{
    // With four frames and the values 0 to 3, value and frame index coincide. Leaving out the text
    // box gives the strip the whole slider, so the centre pixel belongs to the frame.
    auto item =
        make ("<Slider slider-textbox='no-textbox' slider-type='linear-horizontal' filmstrip='strip4_png' "
              "num-filmstrip-images='4' min-value='0' max-value='3' interval='1'/>");
    auto& slider = sliderOf (*item);
    ASSERT_TRUE (slider.hasFilmstrip());
    EXPECT_EQ (slider.getFrameArea (1), juce::Rectangle<int> (0, 8, 8, 8));

    for (int value = 0; value < 4; ++value)
    {
        slider.setValue (value);
        EXPECT_EQ (slider.getCurrentFrame(), value);
        EXPECT_EQ (centrePixel (slider), kittest::stripFrameColour (value)) << value;
    }

    // Frames are spread over the whole range, the last one at the maximum.
    slider.setRange (0.0, 1.0, 0.0);
    // The interval is now 0, so 0.4 is not snapped to a whole number. The maximum must give index
    // 3, the last frame, and not run on to 4.
    slider.setValue (0.4);
    EXPECT_EQ (slider.getCurrentFrame(), 1);
    slider.setValue (1.0);
    EXPECT_EQ (slider.getCurrentFrame(), 3);

    // An empty name keeps the strip; a name that is not found removes it.
    auto& node = const_cast<juce::ValueTree&> (item->getNode());
    // A ValueTree is a handle to shared data, so setting a property through this reference changes
    // the item's own node. The checks follow directly, so the item has to react within the call.
    node.setProperty ("filmstrip", "", nullptr);
    EXPECT_TRUE (slider.hasFilmstrip());
    node.setProperty ("filmstrip", "missing_png", nullptr);
    EXPECT_FALSE (slider.hasFilmstrip());
    // This resource exists but is no image, and it must leave the slider without a strip just as a
    // missing name does.
    node.setProperty ("filmstrip", "text_txt", nullptr);
    EXPECT_FALSE (slider.hasFilmstrip());
}

// The trigger is looked up by name at the moment of the click, not when the button is built, so it
// can be registered later or replaced.
TEST_F (Items, TextButtonRunsTheTriggerItNamesAsItStandsAtTheClick)
{
    int about = 0, replaced = 0;
    auto item = make (
        "<TextButton text='About' onClick='about' button-color='25000000' button-on-color='FF00FF00'/>");
    auto* button = dynamic_cast<juce::TextButton*> (item->getWrappedComponent());
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getButtonText(), "About");
    EXPECT_EQ (button->findColour (juce::TextButton::buttonColourId).getARGB(), 0x25000000u);
    EXPECT_EQ (button->findColour (juce::TextButton::buttonOnColourId).getARGB(), 0xff00ff00u);

    button->triggerClick(); // nothing registered yet: nothing happens
    // triggerClick() only posts a message, so the loop must run for the click to be delivered
    // before the counters are checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);

    processor.magicState.addTrigger ("about", [&] { ++about; });
    button->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (about, 1);

    // Registering the same name again replaces the handler: the first counter stays at 1 while the
    // second goes up.
    processor.magicState.addTrigger ("about", [&] { ++replaced; });
    button->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (about, 1);
    EXPECT_EQ (replaced, 1);
}

TEST_F (Items, LabelShowsItsTextAndItsCaptionAbove)
{
    auto item = make ("<Label text='hello' caption='MIDI Note'/>");
    auto* label = dynamic_cast<juce::Label*> (item->getWrappedComponent());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), "hello");
    // The caption takes the top 20 of the 60 pixels, which leaves the label 40 starting at y = 20.
    EXPECT_EQ (label->getBounds(), juce::Rectangle<int> (0, 20, 100, 40));
}

TEST_F (Items, ToggleAndComboAttachToTheirParameters)
{
    auto toggle = make ("<ToggleButton parameter='toggle' text='Active'/>");
    auto* button = dynamic_cast<juce::ToggleButton*> (toggle->getWrappedComponent());
    ASSERT_NE (button, nullptr);
    EXPECT_TRUE (button->getToggleState());
    button->setToggleState (false, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.toggle->get(), 0.0f);

    // Built after the toggle has set the shared parameter to 0, so the box starts at index 0. Its
    // two entries stand for the values 0 and 1.
    auto combo = make ("<ComboBox parameter='toggle'/>");
    auto* box = dynamic_cast<juce::ComboBox*> (combo->getWrappedComponent());
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getNumItems(), 2);
    EXPECT_EQ (box->getSelectedItemIndex(), 0);
    box->setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (processor.toggle->get(), 1.0f);
}

// ------------------------------------------------------------------------------------------------

juce::Image paintItem (foleys::GuiItem& item)
{
    // The image starts fully transparent, and paint() is called directly, so it holds the item's
    // own drawing without its child components.
    juce::Image image (juce::Image::ARGB, item.getWidth(), item.getHeight(), true);
    juce::Graphics g (image);
    item.paint (g);
    return image;
}

void expectNear (juce::Colour actual, juce::Colour expected, const char* what)
{
    // Allows for rounding in blending and scaling, in steps of 0 to 255 per channel.
    const auto tolerance = 3;
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
    EXPECT_NEAR (actual.getAlpha(), expected.getAlpha(), tolerance) << what;
}

TEST_F (Items, DecorationPaintsColourGradientImageBorderInThatOrder)
{
    // Both stops are the same blue, so the expected pixel depends on neither the angle nor the
    // interpolation.
    const juce::String gradient = " background-gradient='linear-gradient(90,0% ff0000ff,100% ff0000ff)' ";
    const juce::String border = " border='2' border-color='FF00FF00' ";

    auto colourOnly = make ("<View background-color='FFFF0000'/>");
    expectNear (paintItem (*colourOnly).getPixelAt (50, 30), juce::Colours::red, "colour");

    auto withGradient = make ("<View background-color='FFFF0000'" + gradient + "/>");
    expectNear (paintItem (*withGradient).getPixelAt (50, 30), juce::Colours::blue, "gradient over colour");

    // "fill" covers the item; without it the 16x10 image fits inside, centred, leaving the sides.
    auto filled = make ("<View background-color='FFFF0000'" + gradient + border +
                        "background-image='plain_png' image-placement='fill'/>");
    // The border is 2 pixels wide, so x = 0 lies on it while x = 5 is already past it and shows
    // the image.
    const auto filledImage = paintItem (*filled);
    expectNear (filledImage.getPixelAt (50, 30), juce::Colours::yellow, "image over gradient");
    expectNear (filledImage.getPixelAt (5, 30), juce::Colours::yellow, "filled to the sides");
    expectNear (filledImage.getPixelAt (0, 30), juce::Colours::lime, "border over image");

    // "fill" keeps the proportions: the 8x32 strip is scaled to the item's width, and only its middle
    // two frames show.
    auto cropped = make ("<View background-image='strip4_png' image-placement='fill'/>");
    // Scaling 8x32 to a width of 100 gives 100x400, with 100 rows per frame. Centred, the item
    // shows rows 170 to 230, so y = 10 falls on row 180 in frame 1 and y = 50 on row 220 in frame
    // 2.
    const auto croppedImage = paintItem (*cropped);
    expectNear (croppedImage.getPixelAt (50, 10), kittest::stripFrameColour (1), "filled, top cut off");
    expectNear (croppedImage.getPixelAt (50, 50), kittest::stripFrameColour (2), "filled, bottom cut off");

    auto fitted = make ("<View" + gradient + "background-image='plain_png'/>");
    // Fitting 16x10 into 100x60 scales by 6 to 96x60, which leaves 2 pixels on either side where
    // the gradient shows.
    const auto fittedImage = paintItem (*fitted);
    expectNear (fittedImage.getPixelAt (50, 30), juce::Colours::yellow, "fitted centre");
    expectNear (fittedImage.getPixelAt (0, 30), juce::Colours::blue, "fitted leaves the sides");

    auto halfAlpha = make ("<View" + gradient +
                           "background-image='plain_png' image-placement='fill' background-alpha='0.5'/>");
    // Half of yellow (255, 255, 0) over blue (0, 0, 255) gives about 128 in all three channels, a
    // mid grey.
    expectNear (paintItem (*halfAlpha).getPixelAt (50, 30), juce::Colour (0xff808080u),
                "half alpha mixes yellow into blue");

    auto unknownImage = make ("<View background-color='FFFF0000' background-image='missing_png'/>");
    expectNear (paintItem (*unknownImage).getPixelAt (50, 30), juce::Colours::red,
                "unknown image draws nothing");
}

TEST_F (Items, CaptionIsDrawnInItsStripInItsColour)
{
    // The view has no background, so a pixel with some alpha must come from the caption text. With
    // a caption size of 20, the text must stay within rows 0 to 19.
    auto item = make ("<View caption='MMMMMMMM' caption-size='20' caption-color='FF000000' margin='0'/>");
    const auto image = paintItem (*item);
    bool strip = false, below = false;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            if (image.getPixelAt (x, y).getAlpha() > 0)
                (y < 20 ? strip : below) = true;
    EXPECT_TRUE (strip);
    EXPECT_FALSE (below);
}

TEST_F (Items, MeterShowsTheNamedLevelSource)
{
    auto* level = processor.magicState.createAndAddObject<foleys::MagicLevelSource> ("output");
    // Channels must be set up before samples are pushed, as a source measures no more channels
    // than it was set up with.
    level->setupSource (2, 48000.0, 500);
    juce::AudioBuffer<float> loud (2, 64);
    loud.clear();
    // Channel 0 is held at full scale and channel 1 stays silent, so the two bars show opposite
    // extremes.
    for (int i = 0; i < 64; ++i)
        loud.setSample (0, i, 1.0f);
    level->pushSamples (loud);

    auto item =
        make ("<Meter source='output' meter-background-color='FF000000' meter-bar-color='FF00FF00'/>");
    auto* meter = item->getWrappedComponent();
    const auto snapshot = meter->createComponentSnapshot (meter->getLocalBounds(), true, 1.0f);
    // The channels are drawn side by side, so a quarter and three quarters of the width hit the
    // middle of each bar. At half height a full bar covers the pixel and an empty one leaves the
    // background.
    expectNear (snapshot.getPixelAt (meter->getWidth() / 4, meter->getHeight() / 2), juce::Colours::lime,
                "full channel");
    expectNear (snapshot.getPixelAt (3 * meter->getWidth() / 4, meter->getHeight() / 2), juce::Colours::black,
                "silent channel");
}

} // namespace
