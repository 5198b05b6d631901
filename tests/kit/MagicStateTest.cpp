/*
 * Exercises foleys::MagicGUIState as a registry of named triggers and owned objects, and as the
 * holder of the GUI tree. Triggers and objects share one rule: registering a name again replaces
 * the earlier entry. Objects are created inside the state and handed back as plain pointers, which
 * end with the entry or with the state.
 */
#include "kit/MagicGUIState.h"
#include "kit/MagicLevelSource.h"

#include <gtest/gtest.h>

namespace
{

TEST (MagicGUIState, TriggerOfTheSameNameReplacesTheEarlierOne)
{
    foleys::MagicGUIState state;
    int first = 0, second = 0;

    state.addTrigger ("about", [&] { ++first; });
    state.addTrigger ("about", [&] { ++second; });

    EXPECT_TRUE (state.runTrigger ("about"));
    EXPECT_EQ (first, 0);
    EXPECT_EQ (second, 1);
    EXPECT_EQ (state.getTriggerIds(), juce::StringArray ("about"));
    EXPECT_FALSE (state.runTrigger ("missing"));
    EXPECT_FALSE (state.getTrigger ("missing"));
}

TEST (MagicGUIState, TriggerMayReplaceItselfWhileRunning)
{
    foleys::MagicGUIState state;
    int calls = 0;
    state.addTrigger ("once",
                      [&]
                      {
                          // The count goes up before the replacement, and the lambda touches none
                          // of its captures afterwards. The second run then reaches the empty
                          // trigger, which still counts as found, so calls stays at 1.
                          ++calls;
                          state.addTrigger ("once", [] {});
                      });

    EXPECT_TRUE (state.runTrigger ("once"));
    EXPECT_TRUE (state.runTrigger ("once"));
    EXPECT_EQ (calls, 1);
}

// Counts its own destructions through a reference, so the counter must outlive the state that owns
// the object. It has no base class and records what prepareToPlay passes on.
struct Prepared
{
    explicit Prepared (int& destroyedCount)
        : destroyed (destroyedCount)
    {
    }
    ~Prepared() { ++destroyed; }
    void prepareToPlay (double rate, int block)
    {
        sampleRate = rate;
        blockSize = block;
    }

    int& destroyed;
    double sampleRate = 0.0;
    int blockSize = 0;
};

TEST (MagicGUIState, OwnsItsObjectsAndFindsThemByIdAndType)
{
    // Declared outside the inner scope so that it can still be read after the state is gone.
    int destroyed = 0;
    {
        foleys::MagicGUIState state;
        auto* level = state.createAndAddObject<foleys::MagicLevelSource> ("output");
        auto* prepared = state.createAndAddObject<Prepared> ("plot", destroyed);

        EXPECT_EQ (state.getObjectWithType<foleys::MagicLevelSource> ("output"), level);
        EXPECT_EQ (state.getObjectWithType<Prepared> ("output"), nullptr);
        EXPECT_EQ (state.getObjectWithType<foleys::MagicLevelSource> ("input"), nullptr);

        state.prepareToPlay (48000.0, 256);
        EXPECT_EQ (prepared->sampleRate, 48000.0);
        EXPECT_EQ (prepared->blockSize, 256);

        // Re-registering an id replaces (and deletes) the earlier object.
        state.createAndAddObject<Prepared> ("plot", destroyed);
        EXPECT_EQ (destroyed, 1);
    }
    // One destruction came from the replacement and one from the state's own end; the object that
    // prepared pointed to was the first.
    EXPECT_EQ (destroyed, 2);
}

TEST (MagicGUIState, HasNoProcessorAndStartsWithAnEmptyTree)
{
    foleys::MagicGUIState state;
    EXPECT_EQ (state.getProcessor(), nullptr);
    EXPECT_FALSE (state.getGuiTree().isValid());

    juce::ValueTree tree ("magic");
    state.setGuiValueTree (tree);
    // Comparing ValueTrees tests whether both refer to the same underlying data, so an equal copy
    // would not pass.
    EXPECT_EQ (state.getGuiTree(), tree);
}

} // namespace
