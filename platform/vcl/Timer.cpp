/*
 * Passes each timeout of an inner QTimer to OnTimer through DispatchEvent.
 */
#include "Timer.h"

TTimer::TTimer(QObject* parent) : QObject(parent) {
    timer_.setInterval(1000);
    connect(&timer_, &QTimer::timeout, this, [this] { DispatchEvent(OnTimer, this); });
}

void TTimer::SetInterval(int ms) {
    timer_.setInterval(ms);
    // start() begins the count anew; a disabled timer only keeps the new interval.
    if (enabled_) timer_.start();
}

void TTimer::SetEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}
