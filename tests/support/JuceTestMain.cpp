#include <JuceHeader.h>

#include <gtest/gtest.h>

// JUCE's message manager, fonts and components need the GUI initialiser for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
