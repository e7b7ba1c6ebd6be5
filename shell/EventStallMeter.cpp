/*
 * Measures how long the thread stays away from its event dispatcher and appends the figures to a
 * log. An application-wide event filter marks the start of a stretch after a block, and the
 * dispatcher's signals mark its end; both sides share waiting_ and stretchStartNs_. Each ended
 * stretch feeds two maxima, one reset with every line and one kept for the meter's life.
 */
#include "EventStallMeter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <algorithm>

namespace {
constexpr qint64 kLineEveryNs = 1000LL * 1000 * 1000;
constexpr qint64 kNsPerMs = 1000 * 1000;
}  // namespace

EventStallMeter::EventStallMeter(const QString& path) : file_(path) {
    (void)file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    clock_.start();
    // The dispatcher tells when the thread enters it, not when it wakes: the
    // first event it hands out after blocking marks the wake-up.
    QCoreApplication::instance()->installEventFilter(this);
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { InDispatcher(true); });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { InDispatcher(false); });
    }
}

EventStallMeter::~EventStallMeter() {
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
    WriteLine(clock_.nsecsElapsed());
}

std::unique_ptr<EventStallMeter> EventStallMeter::FromEnvironment() {
    const QString path = qEnvironmentVariable("LTK_EVENT_STALL_LOG");
    if (path.isEmpty()) return nullptr;
    return std::make_unique<EventStallMeter>(path);
}

bool EventStallMeter::eventFilter(QObject*, QEvent*) {
    if (waiting_) {
        waiting_ = false;
        stretchStartNs_ = clock_.nsecsElapsed();
    }
    // False lets the event go on to its receiver.
    return false;
}

void EventStallMeter::InDispatcher(bool blocking) {
    const qint64 now = clock_.nsecsElapsed();
    // With waiting_ still set, nothing was handled since the block, so the time was idle and is no
    // stall.
    if (!waiting_) {
        const qint64 stall = now - stretchStartNs_;
        windowLongestNs_ = std::max(windowLongestNs_, stall);
        longestNs_ = std::max(longestNs_, stall);
        if (now - lastLineNs_ >= kLineEveryNs) WriteLine(now);
    }
    // After awake the next stretch starts now; after aboutToBlock the first event handled moves
    // the start to its own time.
    waiting_ = blocking;
    stretchStartNs_ = now;
}

void EventStallMeter::WriteLine(qint64 now) {
    lastLineNs_ = now;
    if (file_.isOpen()) {
        file_.write(QByteArray::number(now / kNsPerMs) + ' ' + QByteArray::number(windowLongestNs_ / kNsPerMs) + ' ' +
                    QByteArray::number(longestNs_ / kNsPerMs) + '\n');
        file_.flush();
    }
    windowLongestNs_ = 0;
}
