/*
 * Checks how the kit turns XML nodes into GUI items: which factory is used, where a property's
 * value comes from, and how colours, gradients and size limits are read from text. The builder
 * tests register factories on a MagicGUIBuilder and inspect the items it returns. The Stylesheet
 * tests load the Styles branch of styleDocument and query it directly, and one of them follows the
 * defaults through to laid-out items. Tables of cases hold an input beside its expected result, so
 * a new rule is usually one more row.
 */
#include "KitTestSupport.h"

#include "kit/MagicGUIBuilder.h"
#include "kit/SliderItem.h"
#include "kit/View.h"

#include <gtest/gtest.h>

namespace
{

TEST (MagicGUIBuilder, StandardFactoriesAreExactlyTheThirteenTypes)
{
    foleys::MagicGUIState state;
    foleys::MagicGUIBuilder builder (state);
    builder.registerJUCEFactories();

    juce::StringArray expected{
        "Slider",    "ComboBox",        "TextButton",         "ToggleButton",     "Label",
        "Plot",      "XYDragComponent", "KeyboardComponent",  "DrumpadComponent", "Meter",
        "MidiLearn", "ListBox",         "WebBrowserComponent"
    };
    auto names = builder.getFactoryNames();
    // Both lists are sorted the same way because the order of registration is not part of the
    // check.
    names.sort (false);
    expected.sort (false);
    EXPECT_EQ (names, expected);

    // Every standard type makes an item with a component, and each lays out without a processor.
    for (const auto& type : expected)
    {
        auto item = builder.createGuiItem (juce::ValueTree (juce::Identifier (type)));
        ASSERT_NE (item, nullptr) << type;
        EXPECT_NE (item->getWrappedComponent(), nullptr) << type;
        // With no stylesheet there is no margin, padding or caption to subtract, so the component
        // must fill the item completely.
        item->setBounds (0, 0, 120, 80);
        EXPECT_EQ (item->getWrappedComponent()->getBounds(), juce::Rectangle<int> (0, 0, 120, 80)) << type;
    }
}

TEST (MagicGUIBuilder, FirstFactoryUnderANameStays)
{
    foleys::MagicGUIState state;
    foleys::MagicGUIBuilder builder (state);
    int ownCalls = 0, laterCalls = 0;

    // Registered before the standard set, this factory must survive both registerJUCEFactories()
    // and the later registration under the same name. The counters show which one really ran.
    builder.registerFactory ("Slider",
                             [&] (foleys::MagicGUIBuilder& b, const juce::ValueTree& node)
                             {
                                 ++ownCalls;
                                 return kittest::plainFactory (b, node);
                             });
    builder.registerJUCEFactories();
    builder.registerFactory ("Slider",
                             [&] (foleys::MagicGUIBuilder& b, const juce::ValueTree& node)
                             {
                                 ++laterCalls;
                                 return kittest::plainFactory (b, node);
                             });

    auto item = builder.createGuiItem (juce::ValueTree ("Slider"));
    EXPECT_NE (dynamic_cast<kittest::PlainItem*> (item.get()), nullptr);
    EXPECT_EQ (ownCalls, 1);
    EXPECT_EQ (laterCalls, 0);
    // Still thirteen: the own Slider takes the place of the standard one, and a repeated name adds
    // no entry.
    EXPECT_EQ (builder.getFactoryNames().size(), 13);
}

TEST (MagicGUIBuilder, UnknownElementGetsNoItemAndItsSiblingsStay)
{
    foleys::MagicGUIState state;
    auto builder = kittest::makeBuilder (state);

    // The type is not among the kit's own, so creating it directly gives null instead of a
    // placeholder item.
    EXPECT_EQ (builder->createGuiItem (juce::ValueTree ("Amp1")), nullptr);

    // The outer View has four child elements. Amp1 is dropped and the rest close up, leaving Label
    // at 0, the inner View at 1 and TextButton at 2; the inner View loses its only child and
    // stays, empty.
    auto root = builder->createGUI (kittest::parseXml (
        "<magic><View><Label text='a'/><Amp1/><View><Amp2/></View><TextButton/></View></magic>"));
    auto* view = dynamic_cast<foleys::View*> (root.get());
    ASSERT_NE (view, nullptr);
    ASSERT_EQ (view->getNumChildItems(), 3);
    EXPECT_EQ (view->getChildItem (0)->getNode().getType().toString(), "Label");
    EXPECT_EQ (dynamic_cast<foleys::View*> (view->getChildItem (1))->getNumChildItems(), 0);
    EXPECT_EQ (view->getChildItem (2)->getNode().getType().toString(), "TextButton");

    // A document without a View has nothing to build from, so the result is null.
    EXPECT_EQ (builder->createGUI (kittest::parseXml ("<magic><Styles/></magic>")), nullptr);
}

TEST (MagicGUIBuilder, FactoriesRunWithTheBuilderAndTheirNode)
{
    foleys::MagicGUIState state;
    foleys::MagicGUIBuilder builder (state);
    juce::StringArray seen;
    // Only Amp1 is registered, yet the View elements below are built too: the builder makes those
    // without a registered factory.
    builder.registerFactory ("Amp1",
                             [&] (foleys::MagicGUIBuilder& b, const juce::ValueTree& node)
                             {
                                 // The factory gets the builder that is creating the item, through
                                 // which it reaches the same state object.
                                 EXPECT_EQ (&b.getMagicState(), &state);
                                 seen.add (node.getProperty ("id").toString());
                                 return kittest::plainFactory (b, node);
                             });

    auto root = builder.createGUI (
        kittest::parseXml ("<magic><View><Amp1 id='first'/><View><Amp1 id='second'/></View></View></magic>"));
    // The list also proves the order: each node is visited once, as it stands in the document,
    // nested ones included.
    EXPECT_EQ (seen, juce::StringArray ({ "first", "second" }));
}

// ------------------------------------------------------------------------------------------------

const char* styleDocument = R"(
<magic>
  <Styles>
    <Style name="default">
      <Nodes><special caption-size="7"/></Nodes>
      <Classes>
        <group margin="5" padding="5" border="2"/>
        <thin border="1"/>
      </Classes>
      <Types>
        <TextButton border="0" max-height="50" caption-size="0"/>
        <Slider border="3" slider-textbox="textbox-below"/>
      </Types>
      <Palettes><default accent="FF102030"/></Palettes>
    </Style>
  </Styles>
  <View/>
</magic>)";

// One lookup: an element as XML, the property asked for and the text that must come back.
struct StyleCase
{
    const char* element;
    const char* property;
    const char* expected; // nullptr: nobody sets it
};

TEST (Stylesheet, OwnValueWinsOverNodeClassAndTypeDefaults)
{
    const auto tree = kittest::parseXml (styleDocument);
    foleys::Stylesheet stylesheet;
    stylesheet.setStyles (tree.getChildWithName ("Styles"));

    // Each row sets a nearer source against a farther one. For a Slider's border the type says 3,
    // thin says 1 and group says 2: without a class the result is 3, with 'thin group' it is 1,
    // with 'group thin' it is 2, and an own border='0' beats them all.
    const StyleCase cases[] = {
        { "<TextButton/>", "max-height", "50" },                 // type default
        { "<TextButton max-height='20'/>", "max-height", "20" }, // own value wins
        { "<TextButton max-height=''/>", "max-height", "" },     // even an empty own value
        { "<Slider/>", "border", "3" },
        { "<Slider class='thin'/>", "border", "1" },       // class before type
        { "<Slider class='thin group'/>", "border", "1" }, // first named class first
        { "<Slider class='group thin'/>", "border", "2" },
        { "<Slider class='group' border='0'/>", "border", "0" },
        { "<Label class='missing'/>", "border", nullptr },
        { "<Label/>", "slider-textbox", nullptr },             // another type's default
        { "<Label id='special'/>", "caption-size", "7" },      // node style by id
        { "<TextButton id='special'/>", "caption-size", "7" }, // node before type
    };

    for (const auto& c : cases)
    {
        const auto node = kittest::parseXml (c.element);
        // A void value means that no source has the property. An empty own value is different: it
        // is found, ends the search and comes back as an empty string, so the type's 50 is not
        // used.
        const auto value = stylesheet.getStyleProperty (c.property, node);
        if (c.expected == nullptr)
            EXPECT_TRUE (value.isVoid()) << c.element << " " << c.property;
        else
            EXPECT_EQ (value.toString(), juce::String (c.expected)) << c.element << " " << c.property;
    }
}

TEST (Stylesheet, TypeDefaultsReachTheItems)
{
    foleys::MagicGUIState state;
    auto builder = kittest::makeBuilder (state);
    // Puts two buttons into the document's empty View: the first takes its max-height of 50 from
    // the type, the second overrides it with 30.
    auto root =
        builder->createGUI (kittest::parseXml (juce::String (styleDocument)
                                                   .replace ("<View/>", "<View><TextButton caption='x'/>"
                                                                        "<TextButton caption='x' "
                                                                        "max-height='30'/></View>")));
    // Whether the buttons share the 400 pixels or each get the full height, at least 200 are on
    // offer, so only max-height can bring them down to 50 and 30.
    root->setBounds (0, 0, 200, 400);
    auto* styled = kittest::itemAt (root.get(), { 0 });
    auto* own = kittest::itemAt (root.get(), { 1 });
    EXPECT_EQ (styled->getHeight(), 50);
    EXPECT_EQ (own->getHeight(), 30);
    // Caption size 0 from the type: no caption strip.
    EXPECT_EQ (styled->getClientBounds(), styled->getLocalBounds());
}

// A colour text and the ARGB value it must parse to, alpha in the top byte.
struct ColourCase
{
    const char* text;
    juce::uint32 expected;
};

TEST (Stylesheet, ColoursAreHexInEitherCaseNamesOrPaletteEntries)
{
    const auto tree = kittest::parseXml (styleDocument);
    foleys::Stylesheet stylesheet;
    stylesheet.setStyles (tree.getChildWithName ("Styles"));

    // Eight hex digits are read as alpha, red, green, blue, so "25000000" is black with alpha
    // 0x25. Spaces around the digits are ignored, and "accent" is found in the default palette.
    // The last two rows match nothing and must return the fallback.
    const ColourCase cases[] = {
        { "FF0080D6", 0xff0080d6 },   { "ff0080d6", 0xff0080d6 },         { "00000000", 0x00000000 },
        { "25000000", 0x25000000 },   { "EEE0DDCE", 0xeee0ddce },         { "black", 0xff000000 },
        { "silver", 0xffc0c0c0 },     { "transparentblack", 0x00000000 }, { "accent", 0xff102030 },
        { " FFe3e2dd ", 0xffe3e2dd }, { "nonsense", 0x12345678 },         { "", 0x12345678 },
    };

    // The fallback 0x12345678 differs from the colour of each valid row, so a text that fails to
    // parse cannot pass by accident.
    for (const auto& c : cases)
        EXPECT_EQ (stylesheet.parseColour (c.text, juce::Colour (0x12345678u)).getARGB(), c.expected)
            << c.text;
}

TEST (GuiItem, GradientTextGivesItsAngleAndStops)
{
    foleys::Stylesheet stylesheet;
    // The first argument is the angle; each further one is a percentage, a space and a colour.
    // Percentages become fractions, so 99% is stored as 0.99.
    const auto gradient =
        foleys::GuiItem::parseGradient ("linear-gradient(354,0% ff199eff,99% ff1d74cc)", stylesheet);
    ASSERT_TRUE (gradient.isValid());
    EXPECT_FLOAT_EQ (gradient.angleDegrees, 354.0f);
    ASSERT_EQ (gradient.stops.size(), 2u);
    EXPECT_FLOAT_EQ (gradient.stops[0].first, 0.0f);
    EXPECT_EQ (gradient.stops[0].second.getARGB(), 0xff199effu);
    EXPECT_FLOAT_EQ (gradient.stops[1].first, 0.99f);
    EXPECT_EQ (gradient.stops[1].second.getARGB(), 0xff1d74ccu);

    // 180 degrees runs downwards: the first stop's colour at the top, the last at the bottom.
    const auto vertical =
        foleys::GuiItem::parseGradient ("linear-gradient(180, 0% black, 100% white)", stylesheet);
    // In a box 10 wide and 100 high the line runs through the middle, x = 5, from y = 0 to y =
    // 100. The tolerance allows for rounding in the trigonometry.
    const auto fill = vertical.createGradient ({ 0.0f, 0.0f, 10.0f, 100.0f });
    EXPECT_NEAR (fill.point1.y, 0.0f, 1.0e-3f);
    EXPECT_NEAR (fill.point2.y, 100.0f, 1.0e-3f);
    EXPECT_NEAR (fill.point1.x, 5.0f, 1.0e-3f);

    // In order: no text, no stops, a single stop, another kind of gradient, and stops without
    // percentages. Each must give an invalid gradient.
    for (const auto* broken : { "", "linear-gradient(90)", "linear-gradient(90, 0% red)",
                                "radial-gradient(1, 0% red, 1% blue)", "linear-gradient(90, red, blue)" })
        EXPECT_FALSE (foleys::GuiItem::parseGradient (broken, stylesheet).isValid()) << broken;
}

TEST (GuiItem, EmptySizeTextsReadAsZeroLikeNoValue)
{
    foleys::MagicGUIState state;
    auto builder = kittest::makeBuilder (state);

    auto empty = builder->createGuiItem (
        kittest::parseXml ("<View min-width='' min-height='' max-width='' max-height=''/>"));
    auto absent = builder->createGuiItem (juce::ValueTree ("View"));
    auto set = builder->createGuiItem (
        kittest::parseXml ("<View min-width='10' max-width='20' min-height='30' max-height='40'/>"));

    // Both items must behave alike. An unset minimum reads as 0, but an unset maximum has to
    // become notAssigned, because a literal maximum of 0 would leave the item no size.
    for (auto* item : { empty.get(), absent.get() })
    {
        EXPECT_EQ (item->getSizeLimits().minWidth, 0.0f);
        EXPECT_EQ (item->getSizeLimits().minHeight, 0.0f);
        EXPECT_EQ (item->getFlexItem().maxWidth, float (juce::FlexItem::notAssigned));
        EXPECT_EQ (item->getFlexItem().maxHeight, float (juce::FlexItem::notAssigned));
    }

    // The four limits differ, so a swap of width with height or minimum with maximum would be
    // noticed.
    const auto flex = set->getFlexItem();
    EXPECT_EQ (flex.minWidth, 10.0f);
    EXPECT_EQ (flex.maxWidth, 20.0f);
    EXPECT_EQ (flex.minHeight, 30.0f);
    EXPECT_EQ (flex.maxHeight, 40.0f);
    // The node sets neither factor; both default to 1, so items share spare room and give way
    // equally.
    EXPECT_EQ (flex.flexGrow, 1.0f);
    EXPECT_EQ (flex.flexShrink, 1.0f);
}

} // namespace
