#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <memory>

// How long the interface went without handling events. A short repeating
// timer can tick only when the event loop (or a processEvents call inside a
// wait) runs, so the gap between two ticks, less the interval, is a stretch
// in which no event was handled. Once a second, and when the meter ends, one
// line goes to the file:
//   <ms since the meter started> <longest stall of that second> <longest so far>
// all in whole milliseconds.
class EventStallMeter final : public QObject {
public:
    static constexpr std::chrono::milliseconds DefaultInterval{5};

    // Appends to `path` (created when missing); a file that cannot be opened
    // leaves the meter measuring without writing.
    explicit EventStallMeter(const QString& path, std::chrono::milliseconds interval = DefaultInterval);
    ~EventStallMeter() override;
    EventStallMeter(const EventStallMeter&) = delete;
    EventStallMeter& operator=(const EventStallMeter&) = delete;

    // The meter LTK_EVENT_STALL_LOG asks for (it names the file), or nullptr
    // when the variable is unset or empty. Needs the application object.
    static std::unique_ptr<EventStallMeter> FromEnvironment();

    qint64 LongestStallMs() const { return longestNs_ / 1000000; }

private:
    void Tick();
    void WriteLine();

    QFile file_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 intervalNs_;
    qint64 lastTickNs_ = -1;
    qint64 lastLineNs_ = 0;
    qint64 windowLongestNs_ = 0;
    qint64 longestNs_ = 0;
};
