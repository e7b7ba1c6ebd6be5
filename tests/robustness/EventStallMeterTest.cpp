// The stall meter sees a stretch without event handling, and only that.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <thread>

#include "EventStallMeter.h"
#include "TestApplication.h"

namespace {

void HandleEventsFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

QList<QList<qint64>> Lines(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QList<QList<qint64>> lines;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.isEmpty()) continue;
        QList<qint64> fields;
        for (const QByteArray& f : line.split(' ')) fields << f.toLongLong();
        lines << fields;
    }
    return lines;
}

class EventStallMeterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { EnsureTestApplication(ApplicationKind::Widgets); }
    QTemporaryDir dir;
};

TEST_F(EventStallMeterTest, ABlockedLoopIsRecordedAsItsLongestStall) {
    const QString path = dir.filePath("stall.txt");
    qint64 longest = 0;
    {
        EventStallMeter meter(path);
        HandleEventsFor(1100);  // at least one per-second line, no stall of note
        EXPECT_LT(meter.LongestStallMs(), 120);
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        HandleEventsFor(50);
        longest = meter.LongestStallMs();
    }
    EXPECT_GE(longest, 140);
    const auto lines = Lines(path);
    ASSERT_GE(lines.size(), 2);  // one after the first second, one at the end
    for (const auto& fields : lines) ASSERT_EQ(fields.size(), 3);
    EXPECT_GE(lines.first()[0], 1000);
    EXPECT_EQ(lines.last()[2], longest);  // the final line holds the maximum
    EXPECT_GE(lines.last()[1], 140);      // and the window that held the stall
}

// The meter has no timer of its own: a thread that sleeps in the event loop
// is not stalled, however long it sleeps; work and plain sleeps inside an
// event handler are, from the moment the event was handed out.
TEST_F(EventStallMeterTest, SleepingInTheEventLoopIsNoStallWorkInAHandlerIs) {
    EventStallMeter meter(dir.filePath("idle.txt"));
    QCoreApplication::processEvents();
    const qint64 before = meter.LongestStallMs();
    bool fired = false;
    QTimer::singleShot(300, [&] { fired = true; });
    while (!fired) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_LT(meter.LongestStallMs(), std::max<qint64>(before, 60));

    bool done = false;
    QTimer::singleShot(20, [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(90));
        done = true;
    });
    while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::processEvents();
    EXPECT_GE(meter.LongestStallMs(), 85);
}

TEST_F(EventStallMeterTest, OnlyTheEnvironmentVariableSwitchesItOn) {
    qunsetenv("LTK_EVENT_STALL_LOG");
    EXPECT_EQ(EventStallMeter::FromEnvironment(), nullptr);
    const QString path = dir.filePath("env.txt");
    qputenv("LTK_EVENT_STALL_LOG", path.toUtf8());
    EXPECT_NE(EventStallMeter::FromEnvironment(), nullptr);
    qunsetenv("LTK_EVENT_STALL_LOG");
    EXPECT_TRUE(QFile::exists(path));
}

}  // namespace
