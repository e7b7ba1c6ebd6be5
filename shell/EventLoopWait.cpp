#include "EventLoopWait.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <memory>
#include <vector>

namespace {

// One deadline timer per nesting level, made once: a handler that waits must
// not move the outer deadline, and a steady loop should not build and tear
// down a timer object for each of its waits.
QTimer& DeadlineAt(size_t depth) {
    static std::vector<std::unique_ptr<QTimer>> timers;
    while (timers.size() <= depth) {
        auto timer = std::make_unique<QTimer>();
        timer->setSingleShot(true);
        // A precise timer never fires early, so the caller rarely needs a
        // second wait for a last millisecond.
        timer->setTimerType(Qt::PreciseTimer);
        timers.push_back(std::move(timer));
    }
    return *timers[depth];
}

size_t gDepth = 0;

// Counts a wait in for its whole length, also when a handler inside it throws.
class WaitLevel {
public:
    WaitLevel() : depth_(gDepth++) {}
    ~WaitLevel() { --gDepth; }
    WaitLevel(const WaitLevel&) = delete;
    WaitLevel& operator=(const WaitLevel&) = delete;
    size_t Depth() const { return depth_; }

private:
    size_t depth_;
};

}  // namespace

void WaitInEventLoop(uint32_t ms) {
    // The deadline's own timer event ends the wait when nothing else comes
    // first.
    const WaitLevel level;
    QTimer& deadline = DeadlineAt(level.Depth());
    deadline.start(std::chrono::milliseconds(ms));
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    deadline.stop();
}
