#include "EventStallMeter.h"

#include <algorithm>

namespace {
constexpr qint64 kLineEveryNs = 1000LL * 1000 * 1000;
constexpr qint64 kNsPerMs = 1000 * 1000;
}  // namespace

EventStallMeter::EventStallMeter(const QString& path, std::chrono::milliseconds interval)
    : file_(path), intervalNs_(qint64(interval.count()) * kNsPerMs) {
    (void)file_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
    clock_.start();
    // A coarse timer may be moved by a few milliseconds on purpose; that
    // would read as a stall.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval);
    connect(&timer_, &QTimer::timeout, this, &EventStallMeter::Tick);
    timer_.start();
}

EventStallMeter::~EventStallMeter() {
    timer_.stop();
    WriteLine();
}

std::unique_ptr<EventStallMeter> EventStallMeter::FromEnvironment() {
    const QString path = qEnvironmentVariable("LTK_EVENT_STALL_LOG");
    if (path.isEmpty()) return nullptr;
    return std::make_unique<EventStallMeter>(path);
}

void EventStallMeter::Tick() {
    const qint64 now = clock_.nsecsElapsed();
    if (lastTickNs_ >= 0) {
        const qint64 stall = std::max<qint64>(0, now - lastTickNs_ - intervalNs_);
        windowLongestNs_ = std::max(windowLongestNs_, stall);
        longestNs_ = std::max(longestNs_, stall);
    }
    lastTickNs_ = now;
    if (now - lastLineNs_ >= kLineEveryNs) WriteLine();
}

void EventStallMeter::WriteLine() {
    const qint64 now = clock_.nsecsElapsed();
    lastLineNs_ = now;
    if (file_.isOpen()) {
        file_.write(QByteArray::number(now / kNsPerMs) + ' ' + QByteArray::number(windowLongestNs_ / kNsPerMs) + ' ' +
                    QByteArray::number(longestNs_ / kNsPerMs) + '\n');
        file_.flush();
    }
    windowLongestNs_ = 0;
}
