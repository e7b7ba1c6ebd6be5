#include "EventLoopWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>

void WaitInEventLoop(uint32_t ms) {
    // The deadline's own timer event ends the wait when nothing else comes
    // first. A precise timer never fires early, so the caller rarely needs a
    // second wait for a last millisecond. Each wait (nested ones too) has a
    // timer of its own: a handler that waits must not move the outer
    // deadline.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    deadline.start(std::chrono::milliseconds(ms));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
