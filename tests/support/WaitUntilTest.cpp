/*
 * Checks that WaitUntil returns early on success, lasts its full limit on failure, and runs calls
 * queued to the waiting thread.
 */
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <atomic>
#include <thread>

#include "TestApplication.h"

namespace {

using namespace std::chrono_literals;

TEST(WaitUntil, TrueAsSoonAsTheConditionHoldsFalseOnlyAfterTheLimit) {
    const auto start = std::chrono::steady_clock::now();
    std::atomic<bool> set = false;
    std::thread setter([&] {
        std::this_thread::sleep_for(50ms);
        set = true;
    });
    EXPECT_TRUE(WaitUntil([&] { return set.load(); }, 10s));
    // The condition holds after about 50 ms; 5 s leaves room for a slow machine yet catches a wait
    // that uses up its 10 s.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
    setter.join();

    const auto before = std::chrono::steady_clock::now();
    EXPECT_FALSE(WaitUntil([] { return false; }, 100ms));
    EXPECT_GE(std::chrono::steady_clock::now() - before, 100ms);
}

// A result another thread queues to the waiting thread arrives during the wait.
TEST(WaitUntil, RunsWhatOtherThreadsQueueToTheWaitingThread) {
    EnsureTestApplication(ApplicationKind::Core);
    bool delivered = false;
    std::thread worker([&] {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [&] { delivered = true; }, Qt::QueuedConnection);
    });
    // Joined first, so the call is already queued and only WaitUntil's event processing can
    // deliver it.
    worker.join();
    EXPECT_TRUE(WaitUntil([&] { return delivered; }, 10s));
}

}  // namespace
