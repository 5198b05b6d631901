/*
 * Checks the structure of the embedded layout document: its elements, their order and the
 * properties that tie it to parameters, triggers and images. The fixture parses the document anew
 * for each test and provides both the whole tree and its View node; small recursive helpers count
 * or visit the nodes. Many checks address children by position, so inserting or moving an element
 * in the layout requires changes here even if it looks the same on screen.
 */
#include "LayoutDocumentFixture.h"

#include <map>

namespace
{
// Counts the given node as well as everything below it. A type met for the first time starts at 0,
// so the map holds only types that occur.
void countTypes (const juce::ValueTree& node, std::map<juce::String, int>& counts)
{
    ++counts[node.getType().toString()];
    for (const auto& child : node)
        countTypes (child, counts);
}

// Counts nodes that have the property, whatever its value, starting with the given node itself.
int countProperty (const juce::ValueTree& node, const juce::Identifier& property)
{
    int count = node.hasProperty (property) ? 1 : 0;
    for (const auto& child : node)
        count += countProperty (child, property);
    return count;
}

// Visits a parent before its children and siblings in document order. The slider test relies on
// that order when it compares with its table by index.
template <typename Visit> void forEachNode (const juce::ValueTree& node, Visit&& visit)
{
    visit (node);
    for (const auto& child : node)
        forEachNode (child, visit);
}

// A missing property reads as empty text, so a comparison with "" does not tell an absent property
// from an empty one.
juce::String prop (const juce::ValueTree& node, const char* name)
{
    return node.getProperty (name).toString();
}
} // namespace

// Looks at the raw bytes, since the parsed tree no longer shows the declaration. The closing zero
// is left out through size - 1. The loop uses a fatal check so that it stops at the first byte
// outside ASCII instead of reporting each one.
TEST_F (LayoutDocument, IsPlainAsciiWithDeclaredEncoding)
{
    int size = 0;
    const auto* data = EmbeddedResources::findEmbeddedResource ("magic_xml", size);
    ASSERT_NE (data, nullptr);
    const juce::String text (juce::CharPointer_UTF8 (data), size_t (size - 1));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    for (int i = 0; i < size - 1; ++i)
        ASSERT_LT (static_cast<unsigned char> (data[i]), 128) << "byte " << i;
}

// Both the number and the order of the children are fixed here: Styles first, then View.
// Properties read from XML are text, hence "50" and not a number.
TEST_F (LayoutDocument, HasStylesThenOneViewTree)
{
    EXPECT_EQ (layout.getType().toString(), "magic");
    ASSERT_EQ (layout.getNumChildren(), 2);
    EXPECT_EQ (layout.getChild (0).getType().toString(), "Styles");
    EXPECT_EQ (layout.getChild (1).getType().toString(), "View");

    const auto style = layout.getChild (0).getChildWithProperty ("name", "default");
    ASSERT_TRUE (style.isValid());
    const char* const sections[] = { "Nodes", "Classes", "Types", "Palettes" };
    ASSERT_EQ (style.getNumChildren(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (style.getChild (i).getType().toString(), sections[i]);
    EXPECT_EQ (prop (style.getChildWithName ("Types").getChildWithName ("TextButton"), "max-height"), "50");
}

// Counts the View tree only, without the styles. Whole maps are compared, so an element of an
// unlisted type fails the test just as a wrong count does.
TEST_F (LayoutDocument, CountsEveryElementType)
{
    std::map<juce::String, int> counts;
    countTypes (root, counts);

    std::map<juce::String, int> expected{
        { "View", 27 }, { "Slider", 10 }, { "Label", 12 }, { "TextButton", 3 }
    };
    // Adds 3 * 6 = 18 types, "Amp1" to "Semitones6", which must occur once apiece.
    for (const char* stem : { "Amp", "MidiNote", "Semitones" })
        for (int k = 1; k <= 6; ++k)
            expected[stem + juce::String (k)] = 1;

    EXPECT_EQ (counts, expected);
    // These totals equal the numbers of sliders and text buttons in the table above.
    EXPECT_EQ (countProperty (root, "parameter"), 10);
    EXPECT_EQ (countProperty (root, "onClick"), 3);
}

// Equal minimum and maximum leave the root no room to be resized in either direction.
TEST_F (LayoutDocument, FixesTheWindowAt800By400)
{
    EXPECT_EQ (prop (root, "id"), "root");
    EXPECT_EQ (prop (root, "flex-direction"), "column");
    for (const auto* size : { "min-width", "max-width" })
        EXPECT_EQ (prop (root, size), "800");
    for (const auto* size : { "min-height", "max-height" })
        EXPECT_EQ (prop (root, size), "400");

    // Header, separator and body: 70 + 1 + 329.
    ASSERT_EQ (root.getNumChildren(), 3);
    EXPECT_EQ (prop (root.getChild (0), "max-height"), "70");
    EXPECT_EQ (prop (root.getChild (0), "background-image"), "brick_png");
    EXPECT_EQ (prop (root.getChild (1), "max-height"), "1");
    EXPECT_EQ (prop (root.getChild (2), "background-image"), "eggshell_png");
}

TEST_F (LayoutDocument, HeaderButtonsRunTheirTriggers)
{
    std::map<juce::String, juce::String> clicks; // button text -> trigger
    // Keyed by the button's text, so two buttons with the same text would overwrite one another
    // and leave fewer entries than the three expected.
    forEachNode (root,
                 [&] (const juce::ValueTree& node)
                 {
                     if (node.hasType ("TextButton"))
                         clicks[prop (node, "text")] = prop (node, "onClick");
                 });

    const std::map<juce::String, juce::String> expected{ { "", "about" },
                                                         { "I/O", "audio-settings" },
                                                         { "About", "about" } };
    EXPECT_EQ (clicks, expected);

    // The text-less button is the invisible one over the logo.
    const auto logo = root.getChild (0).getChild (0);
    EXPECT_EQ (prop (logo, "background-image"), "Hextune_png");
    ASSERT_EQ (logo.getNumChildren(), 1);
    EXPECT_EQ (prop (logo.getChild (0), "onClick"), "about");
}

// The body's 11 children are six columns at the even positions with five other nodes between them.
// String 6 comes first: column 0 is string 6 at child 0, and column 4 is string 2 at child 8.
TEST_F (LayoutDocument, StringColumnsRunFromSixToOneWithTheirReadOuts)
{
    const auto body = root.getChild (2);
    ASSERT_EQ (body.getNumChildren(), 11);

    for (int column = 0; column < 6; ++column)
    {
        const int k = 6 - column;
        SCOPED_TRACE ("string " + juce::String (k));
        const auto view = body.getChild (2 * column);
        EXPECT_EQ (prop (view, "caption"), juce::String (k));

        const juce::String order[] = { "Slider", "Amp", "View", "Label", "MidiNote", "Label", "Semitones" };
        ASSERT_EQ (view.getNumChildren(), 7);
        for (int i = 0; i < 7; ++i)
        {
            // These three types carry the string number in their name, so the second child of
            // string 2's column must be "Amp2", while "Slider", "View" and "Label" stay as they
            // are.
            const bool display = order[i] == "Amp" || order[i] == "MidiNote" || order[i] == "Semitones";
            EXPECT_EQ (view.getChild (i).getType().toString(),
                       display ? order[i] + juce::String (k) : order[i]);
        }

        const auto knob = view.getChild (0);
        // The string number appears twice in the path; string 2 gives
        // "/Hextune/Inputs/In_2/gain2". A mismatch would tie the knob to another string's gain or
        // to no control.
        EXPECT_EQ (prop (knob, "parameter"),
                   "/Hextune/Inputs/In_" + juce::String (k) + "/gain" + juce::String (k));
        EXPECT_EQ (prop (knob, "filmstrip"), "knob_turq2_png");
        // Has to equal the number of frames in the knob's strip, or the knob would show slices
        // that do not line up with the frames.
        EXPECT_EQ (prop (knob, "num-filmstrip-images"), "128");
        EXPECT_EQ (prop (view.getChild (3), "caption"), "MIDI Note");
        EXPECT_EQ (prop (view.getChild (5), "caption"), "Semitones");
    }
}

// The table lists the sliders in the order in which they stand in the header, as they are compared
// by index. The two switches run from 0 to 1 with interval 1, which leaves them exactly two
// positions.
TEST_F (LayoutDocument, HeaderSlidersMatchTheirControls)
{
    struct Expected
    {
        const char* parameter;
        const char* minValue;
        const char* maxValue;
        const char* filmstrip;
    };
    const Expected expected[] = {
        { "/Hextune/Bend_Range", "1", "48", "" },
        { "/Hextune/Low_Velocity_Cut", "0", "127", "" },
        { "/Hextune/Pressure", "0", "1", "switch_png" },
        { "/Hextune/Brightness", "0", "1", "switch_png" },
    };

    std::vector<juce::ValueTree> sliders;
    forEachNode (root.getChild (0),
                 [&] (const juce::ValueTree& node)
                 {
                     if (node.hasType ("Slider"))
                         sliders.push_back (node);
                 });

    // Fatal, because the loop uses the slider's index to read the table of expected values.
    ASSERT_EQ (sliders.size(), std::size (expected));
    for (size_t i = 0; i < sliders.size(); ++i)
    {
        SCOPED_TRACE (expected[i].parameter);
        EXPECT_EQ (prop (sliders[i], "parameter"), expected[i].parameter);
        EXPECT_EQ (prop (sliders[i], "min-value"), expected[i].minValue);
        EXPECT_EQ (prop (sliders[i], "max-value"), expected[i].maxValue);
        EXPECT_EQ (prop (sliders[i], "interval"), "1");
        EXPECT_EQ (prop (sliders[i], "filmstrip"), expected[i].filmstrip);
    }
}

// Searches the View tree for both properties that name an image, looks each name up and decodes
// the result. A misspelt name in the layout therefore fails here.
TEST_F (LayoutDocument, EveryImageItNamesIsEmbedded)
{
    int images = 0;
    forEachNode (root,
                 [&] (const juce::ValueTree& node)
                 {
                     for (const auto* property : { "background-image", "filmstrip" })
                     {
                         if (!node.hasProperty (property))
                             continue;
                         ++images;
                         const auto name = prop (node, property);
                         int size = 0;
                         const auto* data = EmbeddedResources::findEmbeddedResource (name.toRawUTF8(), size);
                         // Inside the lambda a fatal check leaves only this visit: the node's
                         // remaining property is skipped, but the walk goes on to the following
                         // nodes.
                         ASSERT_NE (data, nullptr) << name;
                         EXPECT_TRUE (juce::ImageCache::getFromMemory (data, size).isValid()) << name;
                     }
                 });
    // Header, logo and body backgrounds, two switches and six knobs.
    EXPECT_EQ (images, 11);
}
