#include "app/ExitDeadline.h"

#include <JuceHeader.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
using namespace std::chrono_literals;

class ExitDeadlineTest : public ::testing::Test
{
protected:
    // The process under test has JUCE's threads running: the child starts afresh.
    void SetUp() override { GTEST_FLAG_SET (death_test_style, "threadsafe"); }
};

TEST_F (ExitDeadlineTest, AStepThatOverrunsEndsTheProcessWithItsLineAndStatus)
{
    EXPECT_EXIT (
        {
            const ExitDeadline deadline (100ms, "Hextune: the audio device did not close within 0.1 s", 3);
            std::this_thread::sleep_for (10s);
        },
        ::testing::ExitedWithCode (3), "^Hextune: the audio device did not close within 0\\.1 s\n$");
}

TEST_F (ExitDeadlineTest, AStepThatFinishesInTimeCarriesOn)
{
    EXPECT_EXIT (
        {
            {
                const ExitDeadline deadline (2s, "too late", 3);
                std::this_thread::sleep_for (10ms);
            }
            // Well past the limit: the deadline has gone with its step.
            std::this_thread::sleep_for (2500ms);
            std::_Exit (0);
        },
        ::testing::ExitedWithCode (0), "^$");
}
} // namespace
