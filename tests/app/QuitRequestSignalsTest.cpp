#include "app/QuitRequestSignals.h"

#include <JuceHeader.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

namespace
{
volatile std::sig_atomic_t earlierHandlerRan = 0;

void earlierHandler (int)
{
    earlierHandlerRan = 1;
}

struct Request
{
    int signalNumber;
    bool onMessageThread;
};

// The bridge's handlers stay for the life of the process: the test process's own dispositions of the
// quit signals come back after every test, for the next test and for gtest.
class QuitRequestSignalsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        earlierHandlerRan = 0;
        for (size_t i = 0; i < QuitRequestSignals::signalNumbers.size(); ++i)
            ::sigaction (QuitRequestSignals::signalNumbers[i], nullptr, &saved[i]);
    }

    void TearDown() override
    {
        bridge.reset();
        for (size_t i = 0; i < QuitRequestSignals::signalNumbers.size(); ++i)
            ::sigaction (QuitRequestSignals::signalNumbers[i], &saved[i], nullptr);
    }

    void makeBridge()
    {
        bridge = std::make_unique<QuitRequestSignals> (
            [this] (int signalNumber) {
                requests.push_back (
                    { signalNumber, juce::MessageManager::getInstance()->isThisTheMessageThread() });
            });
    }

    // Runs the message loop until the count of requests reaches `count`, for at most 10 s.
    void dispatchUntil (size_t count)
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        while (requests.size() < count && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }

    static void setDisposition (int signalNumber, void (*handler) (int))
    {
        struct sigaction action = {};
        action.sa_handler = handler;
        sigemptyset (&action.sa_mask);
        ::sigaction (signalNumber, &action, nullptr);
    }

    static struct sigaction dispositionOf (int signalNumber)
    {
        struct sigaction current = {};
        ::sigaction (signalNumber, nullptr, &current);
        return current;
    }

    std::unique_ptr<QuitRequestSignals> bridge;
    std::vector<Request> requests;
    std::array<struct sigaction, QuitRequestSignals::signalNumbers.size()> saved{};
};

class EachQuitSignal : public QuitRequestSignalsTest, public ::testing::WithParamInterface<int>
{
};

// Raised on a thread of its own, as a process-wide signal may land on any thread.
void raiseOnAnotherThread (int signalNumber)
{
    std::thread ([signalNumber] { ::raise (signalNumber); }).join();
}
} // namespace

TEST_P (EachQuitSignal, ReplacesTheEarlierHandlerAndCallsBackOnTheMessageThreadUntilGone)
{
    const auto signalNumber = GetParam();
    // As JUCE's message manager does for SIGINT.
    setDisposition (signalNumber, earlierHandler);
    makeBridge();
    EXPECT_NE (dispositionOf (signalNumber).sa_handler, earlierHandler);
    EXPECT_NE (dispositionOf (signalNumber).sa_flags & SA_RESTART, 0);

    raiseOnAnotherThread (signalNumber);
    EXPECT_TRUE (requests.empty()) << "called from the signal handler";
    dispatchUntil (1);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].signalNumber, signalNumber);
    EXPECT_TRUE (requests[0].onMessageThread);

    // Still installed: a second request while the first is handled is not the default's kill.
    raiseOnAnotherThread (signalNumber);
    dispatchUntil (2);
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[1].signalNumber, signalNumber);
    EXPECT_EQ (earlierHandlerRan, 0);

    // Gone, as in the application's last moments: a request neither calls back nor kills.
    bridge.reset();
    raiseOnAnotherThread (signalNumber);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_EQ (requests.size(), 2u);
    EXPECT_EQ (earlierHandlerRan, 0);
}

// A program started with the signal ignored (nohup for SIGHUP) was asked not to quit on it.
TEST_P (EachQuitSignal, LeavesAnIgnoredSignalIgnored)
{
    const auto signalNumber = GetParam();
    setDisposition (signalNumber, SIG_IGN);
    makeBridge();
    EXPECT_EQ (dispositionOf (signalNumber).sa_handler, SIG_IGN);

    ::raise (signalNumber);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_TRUE (requests.empty());
}

INSTANTIATE_TEST_SUITE_P (QuitRequestSignals, EachQuitSignal, ::testing::Values (SIGTERM, SIGHUP, SIGINT),
                          [] (const ::testing::TestParamInfo<int>& param)
                          { return std::string ("SIG") + sigabbrev_np (param.param); });

// More signals than the pipe holds: no handler may block on the full pipe, nor change errno under
// the code it interrupted, and the whole burst is one request.
TEST_F (QuitRequestSignalsTest, ABurstBeyondThePipesCapacityIsOneRequest)
{
    makeBridge();
    constexpr auto burst = 1 << 17;
    for (auto i = 0; i < burst; ++i)
        ::raise (QuitRequestSignals::signalNumbers[static_cast<size_t> (i) % 3]);

    errno = EDOM;
    ::raise (SIGTERM);
    EXPECT_EQ (errno, EDOM);

    dispatchUntil (1);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_EQ (requests[0].signalNumber, SIGTERM);

    // The drained pipe takes the next request.
    ::raise (SIGHUP);
    dispatchUntil (2);
    ASSERT_EQ (requests.size(), 2u);
    EXPECT_EQ (requests[1].signalNumber, SIGHUP);
}
