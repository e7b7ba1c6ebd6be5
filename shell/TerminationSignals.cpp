#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

int signalPipe[2] = {-1, -1};
// Set by the first signal, for waits that the notifier may have run ahead of.
volatile sig_atomic_t terminationRequested = 0;

// Only async-signal-safe work here: a flag and one byte into the pipe.
void OnSignal(int) {
    terminationRequested = 1;
    const char byte = 1;
    const ssize_t written = ::write(signalPipe[1], &byte, 1);
    (void)written;
}

// QCoreApplication::quit does nothing before the application's event loop
// runs, so a signal taken in a wait of the start-up that handles events (the
// splash's) asks again until it does.
void QuitOnceTheLoopRuns() {
    if (QThread::currentThread()->loopLevel() == 0) {
        QTimer::singleShot(20, qApp, &QuitOnceTheLoopRuns);
        return;
    }
    QCoreApplication::quit();
}

}  // namespace

void QuitOnTerminationSignals(QObject* parent) {
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, parent);
    QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
        char bytes[16];
        while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QuitOnceTheLoopRuns();
    });
    struct sigaction action {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

bool SleepUnlessTerminationSignal(int ms) {
    if (signalPipe[0] < 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (terminationRequested) return true;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd readable{signalPipe[0], POLLIN, 0};
        // Only looked at, not read: the notifier reads it once the loop runs.
        const int ready = ::poll(&readable, 1, int(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) {
            std::this_thread::sleep_for(left);
            return false;
        }
    }
}
