/*
 * Checks the control surface of the DSP object: the interface description it emits, the paths and
 * cells behind it, and what reset, set-up, clear and clone change. RecordingUI turns the
 * description into a flat list of text lines, which is compared with a list written out by hand
 * and replayed to rebuild the control paths. Prepared supplies a DSP whose path map is filled, so
 * tests can read and write cells by path. The object tests then separate the values that a set-up
 * step changes from those it has to leave alone.
 */
#include "dsp/mydsp.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Records every call as text, with the zone of each control and declaration.
class RecordingUI : public UI
{
public:
    // The text is what gets compared with the expected list; the zone is the cell address, null
    // for boxes and for declarations that belong to a group.
    struct Call
    {
        std::string text;
        float* zone = nullptr;
    };
    std::vector<Call> calls;
    int controls = 0, groups = 0, declarations = 0;

    void openTabBox (const char* label) override { group ("openTabBox", label); }
    void openHorizontalBox (const char* label) override { group ("openHorizontalBox", label); }
    void openVerticalBox (const char* label) override { group ("openVerticalBox", label); }
    // Closing a box is recorded but not counted, so groups is the number of boxes opened.
    void closeBox() override { calls.push_back ({ "closeBox", nullptr }); }
    void addButton (const char* label, float* zone) override { control ("addButton", label, zone, {}); }
    void addCheckButton (const char* label, float* zone) override
    {
        control ("addCheckButton", label, zone, {});
    }
    void addVerticalSlider (const char* l, float* z, float i, float mn, float mx, float s) override
    {
        control ("addVerticalSlider", l, z, { i, mn, mx, s });
    }
    void addHorizontalSlider (const char* l, float* z, float i, float mn, float mx, float s) override
    {
        control ("addHorizontalSlider", l, z, { i, mn, mx, s });
    }
    void addNumEntry (const char* l, float* z, float i, float mn, float mx, float s) override
    {
        control ("addNumEntry", l, z, { i, mn, mx, s });
    }
    void addHorizontalBargraph (const char* l, float* z, float mn, float mx) override
    {
        control ("addHorizontalBargraph", l, z, { mn, mx });
    }
    void addVerticalBargraph (const char* l, float* z, float mn, float mx) override
    {
        control ("addVerticalBargraph", l, z, { mn, mx });
    }
    void addSoundfile (const char* label, const char*, Soundfile**) override
    {
        // Recorded without touching the control count, so a sound file would show up as an extra
        // call in the list.
        calls.push_back ({ std::string ("addSoundfile ") + label, nullptr });
    }
    void declare (float* zone, const char* key, const char* val) override
    {
        ++declarations;
        calls.push_back ({ std::string ("declare ") + key + "=" + val, zone });
    }

private:
    void group (const char* kind, const char* label)
    {
        ++groups;
        calls.push_back ({ std::string (kind) + " " + label, nullptr });
    }
    void control (const char* kind, const char* label, float* zone, std::vector<float> values)
    {
        ++controls;
        // Default stream formatting prints six significant digits, so 0.13f appears as 0.13 and
        // 48.0f as 48, matching the hand-written lines.
        std::ostringstream text;
        text << kind << " " << label;
        for (float v : values)
            text << " " << v;
        calls.push_back ({ text.str(), zone });
    }
};

// The description written out call by call, string by string.
std::vector<std::string> expectedCalls()
{
    std::vector<std::string> e = { "openVerticalBox Hextune", "addHorizontalSlider Bend Range 48 1 48 1",
                                   "addHorizontalSlider Brightness 1 0 1 1", "openVerticalBox Inputs" };
    // The description goes from In_1 up to In_6, the reverse of the DSP's array order, where index
    // 0 is In_6.
    for (int k = 1; k <= 6; ++k)
    {
        const std::string n = std::to_string (k);
        for (const char* line : { "openHorizontalBox In #",
                                  "declare 1=",
                                  "openHorizontalBox Analysis",
                                  "addHorizontalSlider Envelope Sensitivity 0.1 0 1 0.01",
                                  "addHorizontalSlider Pluck Sensitivity 0.78 0 0.97 0.01",
                                  "declare 0=",
                                  "declare style=knob",
                                  "addHorizontalSlider amp smoothing 0.01 0 1 0.001",
                                  "declare 1=",
                                  "declare style=numerical",
                                  "addHorizontalBargraph Amplitude 0 1",
                                  "declare style=knob",
                                  "addVerticalSlider amp2 speed 0.1 0 1 0.01",
                                  "declare style=numerical",
                                  "addHorizontalBargraph amp2 0 1",
                                  "declare style=knob",
                                  "addVerticalSlider amp3 speed 0.13 0 1 0.01",
                                  "declare style=numerical",
                                  "addHorizontalBargraph amp3 0 1",
                                  "declare hidden=1",
                                  "addNumEntry coherence 0 0 1 0.01",
                                  "declare style=knob",
                                  "addHorizontalSlider freq smoothing 0.001 0 1 0.001",
                                  "declare hidden=1",
                                  "addNumEntry freq 110 20 1200 0.01",
                                  "closeBox",
                                  "addVerticalSlider gain# 1 0 10 0.01",
                                  "closeBox" })
        {
            // Replaces the placeholder by the string's number: for k = 3, "gain#" becomes "gain3".
            // One replacement is enough, as no line holds more than one placeholder.
            std::string s = line;
            const auto hash = s.find ('#');
            if (hash != std::string::npos)
                s.replace (hash, 1, n);
            e.push_back (s);
        }
    }
    // The first closeBox ends the Inputs box, so the two sliders after it belong to the outer box
    // again, which the last one closes.
    for (const char* line : { "closeBox", "addHorizontalSlider Low Velocity Cut 10 0 127 1",
                              "addHorizontalSlider Pressure 1 0 1 1", "closeBox" })
        e.push_back (line);
    return e;
}

struct Prepared
{
    mydsp dsp;
    Prepared (int rate = 48000)
    {
        dsp.instanceConstants (rate);
        dsp.instanceResetUserInterface();
        dsp.instanceClear();
    }
    // Returns the cell itself, so a test can write through it as well as read. An unknown path
    // makes at() throw, so a misspelled name fails the test instead of reading some default.
    float& cell (const std::string& path) { return *dsp.controlMap.getFullpathMap().at (path); }
};
} // namespace

TEST (Controls, DescriptionMakesExactlyTheListedCalls)
{
    mydsp dsp;
    RecordingUI ui;
    dsp.buildUserInterface (&ui);

    // There are 4 global controls and 12 per string: 4 + 6 * 12 = 76. The boxes are 2 outer ones
    // plus 2 per string, 14 in all, and the declarations 12 per string, 72.
    EXPECT_EQ (ui.controls, 76);
    EXPECT_EQ (ui.groups, 14);
    EXPECT_EQ (ui.declarations, 72);

    const auto expected = expectedCalls();
    // Stops the test when the lengths differ, because the loop below indexes both lists with the
    // same i.
    ASSERT_EQ (ui.calls.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ (ui.calls[i].text, expected[i]) << "call " << i;

    // A declaration with a cell is made for the control that follows it; the group key has none.
    for (size_t i = 0; i < ui.calls.size(); ++i)
    {
        // rfind with position 0 can match only at the start, so this is a prefix test.
        if (ui.calls[i].text.rfind ("declare", 0) != 0)
            continue;
        // Several declarations may precede one control, so the search skips to the first call that
        // is not one. Both "declare 0=" and "declare style=knob" thus have to carry the cell of
        // amp smoothing. The recorded list ends with closeBox, which stops the search.
        size_t next = i + 1;
        while (ui.calls[next].text.rfind ("declare", 0) == 0)
            ++next;
        if (ui.calls[next].text.rfind ("open", 0) == 0)
            EXPECT_EQ (ui.calls[i].zone, nullptr) << "call " << i;
        else
            EXPECT_EQ (ui.calls[i].zone, ui.calls[next].zone) << "call " << i;
    }
}

TEST (Controls, PathsAreUniqueAndInDeclarationOrder)
{
    mydsp dsp;
    RecordingUI ui;
    dsp.buildUserInterface (&ui);

    // Rebuild each control's path from the recorded group stack.
    std::vector<std::string> stack, paths;
    std::set<float*> zones;
    // Replaces the characters that cannot stay in a path with underscores, so "Bend Range" becomes
    // "Bend_Range". The comparison with the object's own map further down relies on both using the
    // same replacement.
    auto toPath = [] (std::string s)
    {
        for (char& c : s)
            if (std::string (" #*,?[]{}()").find (c) != std::string::npos)
                c = '_';
        return s;
    };
    for (const auto& call : ui.calls)
    {
        const auto& t = call.text;
        // The text after the first space is the label, which may itself contain spaces.
        if (t.rfind ("open", 0) == 0)
            stack.push_back (t.substr (t.find (' ') + 1));
        else if (t == "closeBox")
            stack.pop_back();
        else if (t.rfind ("add", 0) == 0)
        {
            std::string label = t.substr (t.find (' ') + 1);
            if (t.rfind ("addH", 0) == 0 || t.rfind ("addV", 0) == 0 || t.rfind ("addN", 0) == 0)
            {
                // Strip the trailing numbers.
                const int numbers = t.find ("Bargraph") != std::string::npos ? 2 : 4;
                // Cuts from the right, one number at a time, so spaces inside the label survive:
                // "Bend Range 48 1 48 1" loses four fields and leaves "Bend Range". Bargraphs
                // carry only a minimum and a maximum, so they lose two.
                for (int i = 0; i < numbers; ++i)
                    label = label.substr (0, label.rfind (' '));
            }
            std::string path = "/";
            for (const auto& g : stack)
                path += g + "/";
            paths.push_back (toPath (path + label));
            zones.insert (call.zone);
        }
    }

    // Has to hold before the fixed indices below are used.
    ASSERT_EQ (paths.size(), 76u);
    EXPECT_EQ (std::set<std::string> (paths.begin(), paths.end()).size(), 76u);
    EXPECT_EQ (zones.size(), 76u) << "every control has a cell of its own";
    EXPECT_EQ (paths[0], "/Hextune/Bend_Range");
    EXPECT_EQ (paths[2], "/Hextune/Inputs/In_1/Analysis/Envelope_Sensitivity");
    // Two global controls come first and the gain is the last of a string's twelve, so gain1 is at
    // 2 + 11 = 13 and gain6 at 2 + 5 * 12 + 11 = 73.
    EXPECT_EQ (paths[13], "/Hextune/Inputs/In_1/gain1");
    EXPECT_EQ (paths[73], "/Hextune/Inputs/In_6/gain6");
    EXPECT_EQ (paths[74], "/Hextune/Low_Velocity_Cut");
    EXPECT_EQ (paths[75], "/Hextune/Pressure");

    // The object's own map knows the same paths once set up.
    Prepared prepared;
    const auto& map = prepared.dsp.controlMap.getFullpathMap();
    // Equal size together with the lookup of each unique path shows that the two sets are the
    // same, with no extra entry in the map.
    EXPECT_EQ (map.size(), 76u);
    for (const auto& p : paths)
        EXPECT_EQ (map.count (p), 1u) << p;
}

TEST (Controls, ResetGivesInitialValuesAndLeavesBargraphsAlone)
{
    Prepared p;
    struct Case
    {
        const char* path;
        float value;
    };
    const Case globals[] = { { "/Hextune/Bend_Range", 48.0f },
                             { "/Hextune/Brightness", 1.0f },
                             { "/Hextune/Low_Velocity_Cut", 10.0f },
                             { "/Hextune/Pressure", 1.0f } };
    // The first half checks the initial values after set-up; the second overwrites cells and
    // resets again to see which of them come back.
    for (const auto& c : globals)
        EXPECT_EQ (p.cell (c.path), c.value) << c.path;

    const Case perString[] = {
        { "Analysis/Envelope_Sensitivity", 0.1f }, { "Analysis/Pluck_Sensitivity", 0.78f },
        { "Analysis/amp_smoothing", 0.01f },       { "Analysis/amp2_speed", 0.1f },
        { "Analysis/amp3_speed", 0.13f },          { "Analysis/coherence", 0.0f },
        { "Analysis/freq_smoothing", 0.001f },     { "Analysis/freq", 110.0f }
    };
    for (int k = 1; k <= 6; ++k)
    {
        const std::string base = "/Hextune/Inputs/In_" + std::to_string (k) + "/";
        for (const auto& c : perString)
            EXPECT_EQ (p.cell (base + c.path), c.value) << base + c.path;
        EXPECT_EQ (p.cell (base + "gain" + std::to_string (k)), 1.0f);
    }

    for (int k = 1; k <= 6; ++k)
    {
        const std::string base = "/Hextune/Inputs/In_" + std::to_string (k) + "/Analysis/";
        // 0.25 is a marker that only this test writes, so finding it after the reset shows the
        // bargraph cells were not touched.
        for (const char* name : { "Amplitude", "amp2", "amp3" })
            p.cell (base + name) = 0.25f;
        // freq is registered as a number entry, not a bargraph, so a reset returns it to 110 even
        // though compute publishes into it.
        p.cell (base + "freq") = 300.0f;
    }
    p.dsp.instanceResetUserInterface();
    for (int k = 1; k <= 6; ++k)
    {
        const std::string base = "/Hextune/Inputs/In_" + std::to_string (k) + "/Analysis/";
        for (const char* name : { "Amplitude", "amp2", "amp3" })
            EXPECT_EQ (p.cell (base + name), 0.25f) << base + name;
        EXPECT_EQ (p.cell (base + "freq"), 110.0f);
    }
}

TEST (Controls, CellsAreMappedToTheMatchingString)
{
    // Index 0 of the per-string arrays is In_6.
    Prepared p;
    for (int s = 0; s < 6; ++s)
    {
        const std::string k = std::to_string (6 - s);
        // Compares addresses rather than values: after a reset all strings hold the same numbers,
        // so swapped strings would go unnoticed otherwise.
        EXPECT_EQ (&p.cell ("/Hextune/Inputs/In_" + k + "/Analysis/freq"), &p.dsp.freq[s]);
        EXPECT_EQ (&p.cell ("/Hextune/Inputs/In_" + k + "/gain" + k), &p.dsp.gain[s]);
        EXPECT_EQ (&p.cell ("/Hextune/Inputs/In_" + k + "/Analysis/Amplitude"), &p.dsp.amplitude[s]);
    }
}

TEST (DspObject, InterfaceAnswers)
{
    mydsp dsp;
    EXPECT_EQ (dsp.getNumInputs(), 8);
    EXPECT_EQ (dsp.getNumOutputs(), 2);
    EXPECT_TRUE (dsp.controlMap.getFullpathMap().empty()) << "filled only by the set-up";

    dsp.init (44100);
    EXPECT_EQ (dsp.getSampleRate(), 44100);
    // The initial value being readable by path shows that init has both filled the map and reset
    // the controls.
    EXPECT_EQ (dsp.controlMap.getParamValue ("/Hextune/Inputs/In_3/Analysis/freq"), 110.0f);

    // metadata declares nothing.
    struct CountingMeta : Meta
    {
        int count = 0;
        // Counts calls only, so a single declaration of whatever key would fail the check.
        void declare (const char*, const char*) override { ++count; }
    } meta;
    dsp.metadata (&meta);
    EXPECT_EQ (meta.count, 0);
}

TEST (DspObject, CloneIsFreshWhateverTheOriginalsState)
{
    mydsp dsp;
    dsp.init (96000);
    // Puts values into the original that a new object does not have, so a clone that copied state
    // would be caught.
    dsp.analysers[0].lowpass.state[0] = 5.0f;
    dsp.analysers[0].tracker->period = 12.0f;

    // The caller owns the object returned by clone, so it goes straight into a unique_ptr.
    std::unique_ptr<mydsp> copy (dsp.clone());
    EXPECT_TRUE (copy->controlMap.getFullpathMap().empty());
    const auto preset = ButterworthLowpass4::preset();
    for (const auto& a : copy->analysers)
    {
        ASSERT_NE (a.tracker, nullptr);
        EXPECT_EQ (a.tracker->period, 0.0f);
        EXPECT_EQ (a.lowpass.state[0], 0.0f);
        EXPECT_EQ (a.lowpass.feedback[0], preset.feedback[0]);
        // 88200 is twice 44100, whereas the original was set up at 96000: the clone does not take
        // over the sample rate either.
        EXPECT_EQ (a.lowpass.twoSr, 88200.0f);
    }
}

TEST (DspObject, SetUpConstants)
{
    struct Case
    {
        int rate;
        float clamped;
    };
    // The cases lie inside, above and below the clamping range: 384000 is limited to 192000 and 0
    // is raised to 1. getSampleRate still returns the rate as given.
    for (const Case c : { Case{ 44100, 44100.0f }, Case{ 384000, 192000.0f }, Case{ 0, 1.0f } })
    {
        mydsp dsp;
        dsp.instanceConstants (c.rate);
        EXPECT_EQ (dsp.getSampleRate(), c.rate);
        EXPECT_EQ (dsp.clampedRate, c.clamped);
        // At rate 0 the clamp makes this 1 / 1; dividing by the raw rate would give infinity.
        EXPECT_EQ (dsp.samplePeriod, 1.0f / c.clamped);
        EXPECT_EQ (dsp.rmsPole, expf (-69.07755f / c.clamped));
        EXPECT_EQ (dsp.rmsWeight, 1.0f - dsp.rmsPole);
        EXPECT_TRUE (std::isfinite (dsp.rmsPole));
    }

    // The lowpass follows the unclamped rate.
    mydsp dsp;
    dsp.instanceConstants (384000);
    // 768000 is twice the raw 384000; the clamped rate would have given 384000.
    EXPECT_EQ (dsp.analysers[0].lowpass.twoSr, 768000.0f);
    EXPECT_EQ (dsp.analysers[0].lowpass.minCutoff, 3840.0f);
}

TEST (DspObject, ClearResetsOnlyTheFollowers)
{
    Prepared p;
    for (int s = 0; s < 6; ++s)
    {
        // Every value set here is non-zero and differs from its initial one, so both a wrong reset
        // and a forgotten one become visible.
        p.dsp.amp3State[s] = p.dsp.amp2State[s] = p.dsp.rmsState[s] = p.dsp.amplitudeState[s] = 0.5f;
        p.dsp.analysers[size_t (s)].lowpass.state[1] = 0.75f;
        p.dsp.analysers[size_t (s)].tracker->coherence = 0.9f;
        p.dsp.amp2[s] = 0.3f;
        p.dsp.freq[s] = 200.0f;
        p.dsp.coherence[s] = 0.8f;
    }
    p.dsp.instanceClear();
    for (int s = 0; s < 6; ++s)
    {
        EXPECT_EQ (p.dsp.amp3State[s], 0.0f);
        EXPECT_EQ (p.dsp.amp2State[s], 0.0f);
        EXPECT_EQ (p.dsp.rmsState[s], 0.0f);
        EXPECT_EQ (p.dsp.amplitudeState[s], 0.0f);
        // From here on the values must survive: filter memory, tracker results and the published
        // cells are outside what a clear restarts.
        EXPECT_EQ (p.dsp.analysers[size_t (s)].lowpass.state[1], 0.75f);
        EXPECT_EQ (p.dsp.analysers[size_t (s)].tracker->coherence, 0.9f);
        EXPECT_EQ (p.dsp.amp2[s], 0.3f);
        EXPECT_EQ (p.dsp.freq[s], 200.0f);
        EXPECT_EQ (p.dsp.coherence[s], 0.8f);
    }
}
