#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QString>
#include <memory>

class QEvent;

// How long the interface went without handling events, measured without
// waking the thread itself: a stretch runs from the first event handled after
// the event loop blocked (the thread woke up) to the next moment the thread is
// back in the event dispatcher (it blocks again, or a processEvents call
// handles what is pending). Plain sleeps and work between those moments are
// the stall. Once a second at most (at the end of a stretch, so an idle thread
// writes nothing), and when the meter ends, one line goes to the file:
//   <ms since the meter started> <longest stall since the last line> <longest so far>
// all in whole milliseconds.
class EventStallMeter final : public QObject {
public:
    // Appends to `path` (created when missing); a file that cannot be opened
    // leaves the meter measuring without writing. Needs the application object.
    explicit EventStallMeter(const QString& path);
    ~EventStallMeter() override;
    EventStallMeter(const EventStallMeter&) = delete;
    EventStallMeter& operator=(const EventStallMeter&) = delete;

    // The meter LTK_EVENT_STALL_LOG asks for (it names the file), or nullptr
    // when the variable is unset or empty. Needs the application object.
    static std::unique_ptr<EventStallMeter> FromEnvironment();

    qint64 LongestStallMs() const { return longestNs_ / 1000000; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The thread entered the event dispatcher; `blocking`: to wait there.
    void InDispatcher(bool blocking);
    void WriteLine(qint64 now);

    QFile file_;
    QElapsedTimer clock_;
    bool waiting_ = false;  // blocked in the event loop, nothing handled since
    qint64 stretchStartNs_ = 0;
    qint64 lastLineNs_ = 0;
    qint64 windowLongestNs_ = 0;
    qint64 longestNs_ = 0;
};
