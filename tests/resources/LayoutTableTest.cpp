/*
 * Builds the expected layout as a tree of Element values and compares it, node by node, with the
 * parsed document. styles(), header() and body() each return one branch, viewTree() joins the
 * visual ones, and the test puts everything under the magic element. Repeated attribute sets are
 * shared as bundles that with() merges and but() varies, so a change to a bundle changes each row
 * built from it. Children are matched by position, so their order matters; attributes are matched
 * by name, so theirs does not.
 */
#include "LayoutDocumentFixture.h"

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

// The whole layout document as a table: every element in document order with its complete set of
// attributes. An element carries exactly the attributes listed, so a missing or an extra one fails
// as surely as a wrong value; the kit's defaults and the style sheet supply the rest.

namespace
{
using Attributes = std::map<std::string, std::string>;

// A row may leave out the attributes and the children: they default to none.
struct Element
{
    // Rows are brace-initialised by position, so the order of these three members is part of the
    // table's notation.
    std::string type;
    Attributes attributes{};
    std::vector<Element> children{};
};

// Merges from left to right. insert leaves an existing key alone, so where two bundles name the
// same attribute the earlier one wins. To override a value, use but() instead.
Attributes with (std::initializer_list<Attributes> bundles)
{
    Attributes all;
    for (const auto& bundle : bundles)
        all.insert (bundle.begin(), bundle.end());
    return all;
}

// The same element with some values changed.
Attributes but (Attributes attributes, const Attributes& changes)
{
    // The subscript overwrites a name that is present and adds one that is not, so a misspelt name
    // yields an extra attribute and the comparison fails. The attributes came in by value, so the
    // caller's set stays as it was.
    for (const auto& [name, value] : changes)
        attributes[name] = value;
    return attributes;
}

const Attributes zeroBox{ { "margin", "0" }, { "padding", "0" }, { "border", "0" }, { "radius", "0" } };
// The colour is written with alpha first, so the leading 00 makes it fully transparent.
const Attributes clear{ { "background-color", "00000000" } };

// The four children of the default style are expected in the order Nodes, Classes, Types,
// Palettes.
Element styles()
{
    const Attributes barType{ { "border", "0" }, { "max-height", "50" }, { "caption-size", "0" } };
    // Holds the same five pairs as zeroBox and clear together.
    const Attributes plainType{ { "border", "0" },
                                { "margin", "0" },
                                { "padding", "0" },
                                { "background-color", "00000000" },
                                { "radius", "0" } };

    // Each class is an element whose type is the class name. Values are compared as text, so
    // transparentblack here and the hex digits of clear are not interchangeable, even where they
    // mean the same colour.
    const Element classes{
        "Classes",
        {},
        {
            { "plot-view",
              { { "border", "2" },
                { "background-color", "black" },
                { "border-color", "silver" },
                { "display", "contents" } } },
            { "nomargin", { { "margin", "0" }, { "padding", "0" }, { "border", "0" } } },
            { "group",
              { { "margin", "5" }, { "padding", "5" }, { "border", "2" }, { "flex-direction", "column" } } },
            { "transparent", { { "background-color", "transparentblack" } } },
        }
    };

    // Here the element type is the name of the component the defaults apply to. ToggleButton takes
    // the whole of barType and adds its text.
    const Element types{ "Types",
                         {},
                         {
                             { "Slider", { { "border", "0" }, { "slider-textbox", "textbox-below" } } },
                             { "ToggleButton", with ({ barType, { { "text", "Active" } } }) },
                             { "TextButton", barType },
                             { "ComboBox", barType },
                             { "Plot", plainType },
                             { "XYDragComponent", plainType },
                         } };

    // Nodes and the palette called default are listed by type alone, so they must have neither
    // attributes nor children.
    return { "Styles",
             {},
             { { "Style",
                 { { "name", "default" } },
                 { { "Nodes" }, classes, types, { "Palettes", {}, { { "default" } } } } } } };
}

// Lists eight children from left to right. The logo, two sliders and two switches have fixed
// widths, 200 + 2 * 110 + 2 * 80 = 580, which leaves 220 of the root's 800 for the two plain
// spacers and the button column.
Element header()
{
    // The button inside has transparent fill, on-state and border colours, so the image of the
    // surrounding View stays visible while a click still triggers about.
    const Element logo{
        "View",
        with ({ { { "background-image", "Hextune_png" },
                  { "min-width", "200" },
                  { "max-width", "200" },
                  { "min-height", "" } },
                zeroBox,
                clear }),
        { { "TextButton",
            with ({ { { "margin", "0" }, { "padding", "-3" }, { "border", "0" }, { "radius", "0" } },
                    clear,
                    { { "button-color", "00000000" },
                      { "button-on-color", "00000000" },
                      { "border-color", "00000000" },
                      { "onClick", "about" } } }) } }
    };

    // Equal minimum and maximum sizes pin the slider to 110 by 53, whatever room the row has.
    const auto bendRange = with ({ zeroBox,
                                   clear,
                                   { { "caption", "Bend Range" },
                                     { "slider-type", "linear-horizontal" },
                                     { "slider-textbox", "textbox-above" },
                                     { "min-value", "1" },
                                     { "max-value", "48" },
                                     { "interval", "1" },
                                     { "min-width", "110" },
                                     { "max-width", "110" },
                                     { "min-height", "53" },
                                     { "max-height", "53" },
                                     { "slider-text-outline", "00000000" },
                                     { "slider-thumb", "FFE3E2DD" },
                                     { "parameter", "/Hextune/Bend_Range" } } });
    // Only the four values named here differ from the bend range slider. The interval of 1 carries
    // over, so 0 to 127 gives 128 steps instead of 48.
    const auto lowVelCut = but (bendRange, { { "caption", "Low Vel Cut" },
                                             { "min-value", "0" },
                                             { "max-value", "127" },
                                             { "parameter", "/Hextune/Low_Velocity_Cut" } });

    const auto pressureView = with ({ { { "caption", "Pressure" },
                                        { "display", "contents" },
                                        { "flex-direction", "column" },
                                        { "min-width", "80" },
                                        { "max-width", "80" },
                                        { "min-height", "80" },
                                        { "max-height", "80" } },
                                      zeroBox,
                                      clear });
    // Position and width add up to 10 + 70 = 80, the full width of the enclosing view. The range 0
    // to 1 with an interval of 1 has two values, one for each of the two filmstrip images.
    const auto pressureSwitch = with ({ zeroBox,
                                        clear,
                                        { { "pos-x", "10" },
                                          { "pos-y", "15" },
                                          { "pos-width", "70" },
                                          { "pos-height", "20" },
                                          { "slider-type", "linear-horizontal" },
                                          { "slider-textbox", "no-textbox" },
                                          { "filmstrip", "switch_png" },
                                          { "num-filmstrip-images", "2" },
                                          { "min-value", "0" },
                                          { "max-value", "1" },
                                          { "interval", "1" },
                                          { "parameter", "/Hextune/Pressure" } } });

    // Writes out the four box attributes because its padding is not zero; with zeroBox placed
    // ahead of it in with(), the 3 would be dropped.
    const auto ioButton =
        with ({ { { "margin", "0" }, { "padding", "3" }, { "border", "0" }, { "radius", "0" } },
                clear,
                { { "text", "I/O" }, { "button-color", "25000000" }, { "onClick", "audio-settings" } } });

    return { "View",
             with ({ zeroBox,
                     { { "min-height", "70" },
                       { "max-height", "70" },
                       { "background-image", "brick_png" },
                       { "image-placement", "fill" },
                       { "background-alpha", "1" },
                       { "background-gradient", "linear-gradient(354,0% ff199eff,99% ff1d74cc)" } } }),
             {
                 logo,
                 { "View", clear },
                 { "Slider", bendRange },
                 { "Slider", lowVelCut },
                 { "View", pressureView, { { "Slider", pressureSwitch } } },
                 { "View",
                   but (pressureView, { { "caption", "Brightness" } }),
                   { { "Slider", but (pressureSwitch, { { "parameter", "/Hextune/Brightness" } }) } } },
                 { "View", clear },
                 { "View",
                   with ({ zeroBox, clear, { { "flex-direction", "column" } } }),
                   { { "TextButton", ioButton },
                     { "TextButton", but (ioButton, { { "text", "About" }, { "onClick", "about" } }) } } },
             } };
}

// The string number goes into the caption, the parameter path and even the element types. For k =
// 3 the gain knob points to /Hextune/Inputs/In_3/gain3 and the read-outs are elements of type
// Amp3, MidiNote3 and Semitones3.
Element stringColumn (int k)
{
    const auto n = std::to_string (k);
    // Takes the height as text because it is compared as text; using it for both limits fixes the
    // box at 80 by that height.
    const auto readOut = [] (const char* height)
    {
        return with ({ zeroBox,
                       clear,
                       { { "min-width", "80" },
                         { "max-width", "80" },
                         { "min-height", height },
                         { "max-height", height } } });
    };
    // Sets no size, unlike the read-outs, so labels and the spacer share the height that the fixed
    // boxes leave.
    const auto label = [] (const char* caption) {
        return with ({ { { "caption", caption } }, zeroBox, clear });
    };

    return { "View",
             with ({ zeroBox,
                     clear,
                     { { "flex-direction", "column" },
                       { "min-width", "80" },
                       { "max-width", "80" },
                       { "caption", n },
                       { "caption-size", "22" },
                       { "caption-color", "FF000000" } } }),
             {
                 { "Slider", with ({ zeroBox,
                                     clear,
                                     { { "caption", "Gain" },
                                       { "caption-size", "20" },
                                       { "min-width", "80" },
                                       { "max-width", "80" },
                                       { "min-height", "100" },
                                       { "max-height", "100" },
                                       { "slider-type", "rotary-horizontal-vertical" },
                                       { "slider-textbox", "no-textbox" },
                                       { "filmstrip", "knob_turq2_png" },
                                       { "num-filmstrip-images", "128" },
                                       { "parameter", "/Hextune/Inputs/In_" + n + "/gain" + n } } }) },
                 { "Amp" + n, readOut ("25") },
                 { "View", clear },
                 { "Label", label ("MIDI Note") },
                 { "MidiNote" + n, readOut ("50") },
                 { "Label", label ("Semitones") },
                 { "Semitones" + n, readOut ("50") },
             } };
}

Element body()
{
    // Starts without children; the loop below appends them in document order.
    Element body{ "View",
                  with ({ zeroBox,
                          { { "background-image", "eggshell_png" },
                            { "image-placement", "fill" },
                            { "background-alpha", "1" },
                            { "background-gradient", "linear-gradient(345,0% ff0080d5,67% ff0064b0)" } } }) };

    // String 6 at the left, a spacer between each two columns.
    for (int k = 6; k >= 1; --k)
    {
        // Six columns and five spacers make eleven children, with string k at index 2 * (6 - k):
        // string 6 at 0, string 1 at 10. The check on k keeps a spacer from following the last
        // column. The columns take 6 * 80 = 480 of the 800 width, leaving 320 for the spacers.
        body.children.push_back (stringColumn (k));
        if (k > 1)
            body.children.push_back ({ "View", with ({ zeroBox, clear }) });
    }
    return body;
}

Element viewTree()
{
    return { "View",
             with ({ { { "id", "root" },
                       { "resizable", "1" },
                       { "resize-corner", "0" },
                       { "background-color", "FF0080D6" },
                       { "min-width", "800" },
                       { "max-width", "800" },
                       { "min-height", "400" },
                       { "max-height", "400" },
                       { "flex-direction", "column" } },
                     zeroBox }),
             {
                 header(),
                 { "View", with ({ zeroBox,
                                   { { "background-color", "EEE0DDCE" },
                                     { "min-width", "" },
                                     { "min-height", "1" },
                                     { "max-height", "1" } } }) },
                 body(),
             } };
}

// Copies every property into a sorted map, so two nodes with the same attributes in a different
// order compare equal, and a surplus property shows up as a difference.
Attributes attributesOf (const juce::ValueTree& node)
{
    Attributes all;
    for (int i = 0; i < node.getNumProperties(); ++i)
    {
        const auto name = node.getPropertyName (i);
        all[name.toString().toStdString()] = node.getProperty (name).toString().toStdString();
    }
    return all;
}

// The path grows by index and expected type at each level: magic/1:View/0:View/2:Slider is the
// bend range slider. A fatal assertion returns only from the current call, so a mismatch cuts off
// that node's subtree while its siblings are still compared.
void expectMatches (const juce::ValueTree& node, const Element& expected, const std::string& path)
{
    SCOPED_TRACE (path);
    ASSERT_EQ (node.getType().toString().toStdString(), expected.type);
    // Not fatal, so the children are still checked when only the attributes differ.
    EXPECT_EQ (attributesOf (node), expected.attributes);
    // Must come before the loop: equal counts are what make each index valid on both sides.
    ASSERT_EQ (node.getNumChildren(), static_cast<int> (expected.children.size()));
    for (size_t i = 0; i < expected.children.size(); ++i)
        expectMatches (node.getChild (static_cast<int> (i)), expected.children[i],
                       path + "/" + std::to_string (i) + ":" + expected.children[i].type);
}
} // namespace

TEST_F (LayoutDocument, EveryElementCarriesExactlyItsAttributes)
{
    // Starts at the document element, not at the fixture's root member, so the style sheet is
    // covered as well as the view tree.
    expectMatches (layout, { "magic", {}, { styles(), viewTree() } }, "magic");
}
