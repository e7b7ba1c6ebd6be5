#include "WaitUntil.h"

#include <QCoreApplication>
#include <thread>

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Without an event dispatcher on this thread there is nothing to run.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}
