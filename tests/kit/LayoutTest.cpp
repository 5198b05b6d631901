/*
 * Checks where the layout puts things, to the pixel. One large XML layout is built for every
 * WindowLayout test and set to 800 by 400, and its parts are then reached by paths of child
 * indexes; the GuiItemBox tests use small trees of their own to pin down single rules. An item's
 * bounds are relative to its parent View and include its caption strip, margin, border and
 * padding, while the client bounds are what remains for the content. Where space is shared, tests
 * compare sums, because single shares are rounded to whole pixels.
 */
#include "KitTestSupport.h"

#include "kit/SliderItem.h"
#include "kit/View.h"

#include <gtest/gtest.h>

namespace
{

// The window's layout reduced to what places things: sizes, boxes, captions and the styles.
juce::String windowLayout()
{
    // Switches off the decoration that would otherwise shift the expected numbers. The spaces at
    // both ends let it be joined between other attributes.
    const juce::String zero = " margin='0' padding='0' border='0' radius='0' background-color='00000000' ";
    juce::String columns;
    // Counts down, so column 6 stands on the left and column 1 on the right.
    for (int k = 6; k >= 1; --k)
    {
        // The number serves as the caption and also completes the type names, such as Amp6, for
        // which SetUp registers factories.
        const juce::String n (k);
        columns << "<View" << zero << "flex-direction='column' min-width='80' max-width='80' caption='" << n
                << "' caption-size='22' caption-color='FF000000'>"
                << "<Slider" << zero << "caption='Gain' caption-size='20' min-width='80' max-width='80' "
                << "min-height='100' max-height='100' slider-type='rotary-horizontal-vertical' "
                   "slider-textbox='no-textbox'/>"
                << "<Amp" << n << zero << "min-width='80' max-width='80' min-height='25' max-height='25'/>"
                << "<View background-color='00000000'/>"
                << "<Label caption='MIDI Note'" << zero << "/>"
                << "<MidiNote" << n << zero
                << "min-width='80' max-width='80' min-height='50' max-height='50'/>"
                << "<Label caption='Semitones'" << zero << "/>"
                << "<Semitones" << n << zero
                << "min-width='80' max-width='80' min-height='50' max-height='50'/>"
                << "</View>";
        // A spacer follows every column but the last, which gives 6 + 5 = 11 children with the
        // columns at the even indexes.
        if (k > 1)
            columns << "<View" << zero << "/>";
    }

    const juce::String switchView =
        "<View caption='Pressure' display='contents' flex-direction='column' min-width='80' "
        "max-width='80' min-height='80' max-height='80'" +
        zero + "><Slider" + zero +
        "pos-x='10' pos-y='15' pos-width='70' pos-height='20' slider-type='linear-horizontal' "
        "slider-textbox='no-textbox' min-value='0' max-value='1' interval='1'/></View>";

    // The style gives text buttons a maximum height of 50, which the header buttons below inherit.
    // The replace call works on a copy of the shared attributes, so only the root loses the
    // transparent background and keeps its own colour.
    return "<magic><Styles><Style name='default'><Nodes/><Classes/><Types>"
           "<Slider border='0' slider-textbox='textbox-below'/>"
           "<TextButton border='0' max-height='50' caption-size='0'/>"
           "</Types><Palettes><default/></Palettes></Style></Styles>"
           "<View id='root' resizable='1' resize-corner='0' background-color='FF0080D6'" +
           zero.replace ("background-color='00000000'", "") +
           "min-width='800' max-width='800' min-height='400' max-height='400' flex-direction='column'>"
           "<View margin='0' padding='0' border='0' radius='0' min-height='70' max-height='70'>"
           "<View" +
           zero + "min-width='200' max-width='200' min-height=''>" +
           "<TextButton margin='0' padding='-3' border='0' radius='0' background-color='00000000' "
           "onClick='about'/></View>" +
           "<View background-color='00000000'/>" + "<Slider" + zero +
           "caption='Bend Range' slider-type='linear-horizontal' slider-textbox='textbox-above' " +
           "min-width='110' max-width='110' min-height='53' max-height='53'/>" + "<Slider" + zero +
           "caption='Low Vel Cut' slider-type='linear-horizontal' slider-textbox='textbox-above' " +
           "min-width='110' max-width='110' min-height='53' max-height='53'/>" + switchView +
           switchView.replace ("Pressure", "Brightness") + "<View background-color='00000000'/>" + "<View" +
           zero + "flex-direction='column'>" +
           "<TextButton margin='0' padding='3' border='0' radius='0' text='I/O' onClick='audio-settings'/>" +
           "<TextButton margin='0' padding='3' border='0' radius='0' text='About' onClick='about'/></View>" +
           "</View>" + "<View" + zero +
           "background-color='EEE0DDCE' min-width='' min-height='1' max-height='1'/>" +
           "<View margin='0' padding='0' border='0' radius='0'>" + columns + "</View>" + "</View></magic>";
}

class WindowLayout : public ::testing::Test
{
protected:
    // The factories for the 18 numbered types have to be registered before createGUI meets those
    // types in the tree. If no root is built, the fatal assertion here keeps the test body from
    // running on a null pointer.
    void SetUp() override
    {
        builder = kittest::makeBuilder (state);
        for (const auto* stem : { "Amp", "MidiNote", "Semitones" })
            for (int k = 1; k <= 6; ++k)
                builder->registerFactory (juce::String (stem) + juce::String (k), &kittest::plainFactory);

        root = builder->createGUI (kittest::parseXml (windowLayout()));
        ASSERT_NE (root, nullptr);
        root->setBounds (0, 0, 800, 400);
    }

    foleys::GuiItem* at (std::initializer_list<int> path) { return kittest::itemAt (root.get(), path); }

    // The order of these members matters: they are destroyed in reverse, so the items go first,
    // then the builder, then the state.
    foleys::MagicGUIState state;
    std::unique_ptr<foleys::MagicGUIBuilder> builder;
    std::unique_ptr<foleys::GuiItem> root;
};

TEST_F (WindowLayout, RootStacksHeaderSeparatorAndBody)
{
    EXPECT_EQ (at ({ 0 })->getBounds(), juce::Rectangle<int> (0, 0, 800, 70));
    EXPECT_EQ (at ({ 1 })->getBounds(), juce::Rectangle<int> (0, 70, 800, 1));
    // The body gets what the two fixed bands leave: 400 - 70 - 1 = 329.
    EXPECT_EQ (at ({ 2 })->getBounds(), juce::Rectangle<int> (0, 71, 800, 329));
}

TEST_F (WindowLayout, HeaderRowGivesFixedWidthsAndSharesTheRest)
{
    // Marks the flexible items with -1. The fixed ones take 200 + 110 + 110 + 80 + 80 = 580, which
    // leaves 220 of the 800 pixels for the three others.
    const int fixedWidths[] = { 200, -1, 110, 110, 80, 80, -1, -1 };
    int sharedTotal = 0, x = 0;
    for (int i = 0; i < 8; ++i)
    {
        auto* item = at ({ 0, i });
        ASSERT_NE (item, nullptr) << i;
        // Each item has to start where the previous one ended, so gaps and overlaps both fail.
        EXPECT_EQ (item->getX(), x) << i;
        x = item->getRight();
        if (fixedWidths[i] > 0)
        {
            EXPECT_EQ (item->getWidth(), fixedWidths[i]) << i;
        }
        else
        {
            EXPECT_NEAR (item->getWidth(), 220.0 / 3.0, 1.0) << i;
            sharedTotal += item->getWidth();
        }
    }
    // A share of 73.33 cannot be exact in whole pixels, but rounding must neither lose nor add any
    // in total.
    EXPECT_EQ (sharedTotal, 220);
    EXPECT_EQ (x, 800);

    // The sliders keep their 53 pixels; the logo's empty min-height lets it fill the band.
    EXPECT_EQ (at ({ 0, 2 })->getHeight(), 53);
    EXPECT_EQ (at ({ 0, 0 })->getHeight(), 70);

    // The invisible logo button: the logo's width, at most 50 high, its content 3 pixels larger.
    auto* logoButton = at ({ 0, 0, 0 });
    EXPECT_EQ (logoButton->getBounds(), juce::Rectangle<int> (0, 0, 200, 50));
    // A padding of -3 pushes the content out by 3 on each side, so 200 by 50 becomes 206 by 56.
    EXPECT_EQ (logoButton->getWrappedComponent()->getBounds(), juce::Rectangle<int> (-3, -3, 206, 56));

    // The two buttons of the column share its 70 pixels, each under the 50-pixel limit.
    EXPECT_EQ (at ({ 0, 7, 0 })->getHeight(), 35);
    EXPECT_EQ (at ({ 0, 7, 1 })->getBounds().getY(), 35);
    // With a padding of 3 the content shrinks by the same amount.
    EXPECT_EQ (at ({ 0, 7, 0 })->getWrappedComponent()->getBounds(),
               at ({ 0, 7, 0 })->getLocalBounds().reduced (3));
}

TEST_F (WindowLayout, SwitchSitsByPositionUnderTheCaption)
{
    for (int view : { 4, 5 })
    {
        auto* switchView = at ({ 0, view });
        // Its 80-pixel minimum holds even where the band is 70 high.
        EXPECT_EQ (switchView->getBounds().withPosition (0, 0), juce::Rectangle<int> (0, 0, 80, 80));
        // The default caption strip of 20 comes off the top, leaving 80 - 20 = 60.
        EXPECT_EQ (switchView->getClientBounds(), juce::Rectangle<int> (0, 20, 80, 60));
        auto* slider = at ({ 0, view, 0 });
        // Positions count from the content area, so pos-y 15 lands at 20 + 15 = 35, while pos-x 10
        // stays 10 because nothing is taken off the left.
        EXPECT_EQ (slider->getBounds(), juce::Rectangle<int> (10, 35, 70, 20)) << view;
    }
}

TEST_F (WindowLayout, BodyHasSixColumnsOfEightyAndEqualSpacers)
{
    int x = 0;
    for (int i = 0; i < 11; ++i)
    {
        auto* item = at ({ 2, i });
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->getX(), x) << i;
        EXPECT_EQ (item->getHeight(), 329);
        // Six columns take 480 of the 800 pixels, and the five spacers share the other 320, 64
        // each.
        EXPECT_EQ (item->getWidth(), i % 2 == 0 ? 80 : 64) << i;
        x = item->getRight();
    }
    EXPECT_EQ (x, 800);
}

TEST_F (WindowLayout, ColumnStacksKnobReadoutsAndLabelsUnderItsCaption)
{
    // Steps by two to visit the columns and skip the spacers between them.
    for (int column = 0; column < 11; column += 2)
    {
        auto* view = at ({ 2, column });
        EXPECT_EQ (view->getClientBounds(), juce::Rectangle<int> (0, 22, 80, 307));

        // The spacer and the two labels are flexible and marked -1. Below the 22-pixel caption
        // there are 307 pixels; the fixed items use 100 + 25 + 50 + 50 = 225, so these three share
        // 82.
        const int heights[] = { 100, 25, -1, -1, 50, -1, 50 };
        int y = 22, shared = 0;
        for (int i = 0; i < 7; ++i)
        {
            auto* item = at ({ 2, column, i });
            ASSERT_NE (item, nullptr);
            EXPECT_EQ (item->getY(), y) << column << "/" << i;
            EXPECT_EQ (item->getWidth(), 80);
            if (heights[i] > 0)
                EXPECT_EQ (item->getHeight(), heights[i]) << column << "/" << i;
            else
                shared += item->getHeight();
            y = item->getBottom();
        }
        EXPECT_EQ (shared, 82);
        EXPECT_EQ (y, 329);

        // The knob's own caption takes 20 pixels above the knob.
        auto* knob = at ({ 2, column, 0 });
        // The knob's 100 pixels include its caption strip, which leaves a square of 80 for the
        // control itself.
        EXPECT_EQ (knob->getWrappedComponent()->getBounds(), juce::Rectangle<int> (0, 20, 80, 80));
    }
}

TEST_F (WindowLayout, ResizingLaysOutAgain)
{
    // The root's own limits of 800 and 400 do not hold back an explicit setBounds. The fixed
    // columns keep their 480 pixels, so each spacer grows to (1000 - 480) / 5 = 104.
    root->setBounds (0, 0, 1000, 500);
    EXPECT_EQ (at ({ 2 })->getBounds(), juce::Rectangle<int> (0, 71, 1000, 429));
    EXPECT_EQ (at ({ 2, 1 })->getWidth(), 104);
}

// ------------------------------------------------------------------------------------------------

struct BoxCase
{
    const char* attributes;
    // The expected content area inside an item of 100 by 80.
    juce::Rectangle<int> client;
};

TEST (GuiItemBox, ContentIsTheBoundsLessMarginBorderCaptionAndPadding)
{
    foleys::MagicGUIState state;
    auto builder = kittest::makeBuilder (state);

    // The last case adds everything up: margin, border and padding take 1 + 2 + 3 = 6 from each
    // side and the caption 22 more from the top. That gives x = 6, y = 28, a width of 100 - 12 =
    // 88 and a height of 80 - 12 - 22 = 46.
    const BoxCase cases[] = {
        { "", { 0, 0, 100, 80 } },
        { "margin='5'", { 5, 5, 90, 70 } },
        { "border='2'", { 2, 2, 96, 76 } },
        { "padding='3'", { 3, 3, 94, 74 } },
        { "padding='-3'", { -3, -3, 106, 86 } },
        { "caption='c'", { 0, 20, 100, 60 } },
        { "caption='c' caption-size='0'", { 0, 0, 100, 80 } },
        { "caption-size='30'", { 0, 0, 100, 80 } }, // no caption text, no strip
        { "caption='c' caption-size='22' margin='1' border='2' padding='3'", { 6, 28, 88, 46 } },
    };

    for (const auto& c : cases)
    {
        auto item =
            builder->createGuiItem (kittest::parseXml (juce::String ("<Label ") + c.attributes + "/>"));
        item->setBounds (0, 0, 100, 80);
        EXPECT_EQ (item->getClientBounds(), c.client) << c.attributes;
        EXPECT_EQ (item->getWrappedComponent()->getBounds(), c.client) << c.attributes;
    }
}

TEST (GuiItemBox, PositionsMayBePercentOfTheContentArea)
{
    foleys::MagicGUIState state;
    auto builder = kittest::makeBuilder (state);
    auto view = builder->createGuiItem (kittest::parseXml (
        "<View display='contents' padding='10'>"
        "<Label pos-x='50%' pos-y='25%' pos-width='50%' pos-height='10'/><Label/></View>"));
    view->setBounds (0, 0, 220, 120);
    // The padding leaves a content area of 200 by 100 starting at (10, 10). So x is 10 + 100, y is
    // 10 + 25 and the width is 100, while the height without a percent sign is plain pixels.
    EXPECT_EQ (kittest::itemAt (view.get(), { 0 })->getBounds(), juce::Rectangle<int> (110, 35, 100, 10));
    // Without positions a child covers the content area.
    EXPECT_EQ (kittest::itemAt (view.get(), { 1 })->getBounds(), juce::Rectangle<int> (10, 10, 200, 100));
}

TEST (GuiItemBox, ChangedPropertyReshapesTheItemAtOnce)
{
    foleys::MagicGUIState state;
    auto builder = kittest::makeBuilder (state);
    const auto tree = kittest::parseXml (
        "<magic><View flex-direction='column'><Label max-height='10'/><Label/></View></magic>");
    auto root = builder->createGUI (tree);
    // The size has to be set first, so that there is a layout for the property change to alter.
    root->setBounds (0, 0, 100, 100);
    EXPECT_EQ (kittest::itemAt (root.get(), { 0 })->getHeight(), 10);

    // The child returned here is a handle to the same data the items were built from, so the items
    // hear of the change. No setBounds follows: the parent has to lay out again by itself, which
    // also moves the second label down to 30.
    tree.getChildWithName ("View").getChild (0).setProperty ("max-height", 30, nullptr);
    EXPECT_EQ (kittest::itemAt (root.get(), { 0 })->getHeight(), 30);
    EXPECT_EQ (kittest::itemAt (root.get(), { 1 })->getY(), 30);
}

} // namespace
