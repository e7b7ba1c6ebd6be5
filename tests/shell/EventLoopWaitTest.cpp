// PumpedDelay with the tray program's wait in the event loop, on the real
// clock: it keeps its contract and the thread sleeps while nothing happens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <sys/resource.h>

#include "EventLoopWait.h"
#include "MonitorChannel.h"

namespace {

// The wait counts whole milliseconds of the link's tick; a wall clock read
// beside it may see up to one less.
constexpr qint64 kTickGrain = 1;

long VoluntarySwitchesOfThisThread() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

class EventLoopWaitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static int argc = 1;
        static char name[] = "event_loop_wait_test";
        static char* argv[] = {name, nullptr};
        if (!qApp) new QApplication(argc, argv);
    }
    void SetUp() override { SetEventWaitHook(&WaitInEventLoop); }
    void TearDown() override { SetEventWaitHook(nullptr); }
};

TEST_F(EventLoopWaitTest, LastsAtLeastItsTimeAndSleepsUntilThenWhenNothingHappens) {
    for (const uint32_t ms : {1u, 7u, 120u, 300u}) {
        SCOPED_TRACE(ms);
        const long switchesBefore = VoluntarySwitchesOfThisThread();
        QElapsedTimer wall;
        wall.start();
        const uint32_t passed = PumpedDelay(ms);
        const qint64 measured = wall.elapsed();
        EXPECT_GE(passed, ms);
        EXPECT_GE(measured, qint64(ms) - kTickGrain);
        EXPECT_LE(passed, uint32_t(measured) + 1);
        EXPECT_LT(measured, qint64(ms) + 100);
        // Stepping by 2 ms would sleep ms / 2 times; one wait (and a rare
        // second one for the last millisecond) sleeps once or twice.
        EXPECT_LE(VoluntarySwitchesOfThisThread() - switchesBefore, 4);
        EXPECT_EQ(PumpedDelayDepth, 0);
    }
}

TEST_F(EventLoopWaitTest, HandlesAnEventAsSoonAsItComesAndWaitsOutTheRest) {
    QElapsedTimer wall;
    int32_t depthInside = -1;
    qint64 handledAt = -1;
    int32_t nestedDepth = -1;
    QTimer::singleShot(30, Qt::PreciseTimer, [&] {
        handledAt = wall.elapsed();
        depthInside = PumpedDelayDepth;
        // A handler that waits itself nests a second wait in the first.
        QTimer::singleShot(5, Qt::PreciseTimer, [&] { nestedDepth = PumpedDelayDepth; });
        PumpedDelay(20);
    });
    wall.start();
    const uint32_t passed = PumpedDelay(150);
    const qint64 measured = wall.elapsed();
    EXPECT_GE(handledAt, 30);
    EXPECT_LT(handledAt, 30 + 15);  // not held back to a polling step
    EXPECT_EQ(depthInside, 1);
    EXPECT_EQ(nestedDepth, 2);
    EXPECT_GE(passed, 150u);
    EXPECT_GE(measured, 150 - kTickGrain);
    EXPECT_LT(measured, 150 + 100);
    EXPECT_EQ(PumpedDelayDepth, 0);
}

TEST_F(EventLoopWaitTest, ZeroReturnsAtOnceWithoutHandlingEvents) {
    bool handled = false;
    QTimer::singleShot(0, [&] { handled = true; });
    // What passed is read from the tick, which may turn over between reads.
    EXPECT_LE(PumpedDelay(0), uint32_t(kTickGrain));
    EXPECT_FALSE(handled);
    EXPECT_EQ(PumpedDelayDepth, 0);
    PumpedDelay(5);
    EXPECT_TRUE(handled);
}

}  // namespace
