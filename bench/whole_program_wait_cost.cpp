// What the automatic loop's waiting costs, alone: PumpedDelay (2 ms sleeps,
// events handled on every other one) against a wait that sleeps in the event
// loop until an event or the deadline comes. Both handle the same events; the
// figures tell how much of the tray program's CPU is the wait itself and what
// the other kind of wait would leave.
//   whole_program_wait_cost [seconds per kind]
#include <QApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

#include "MonitorChannel.h"

namespace {

struct Usage {
    double cpuSeconds;
    long voluntary;
};

Usage Now() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return {seconds(u.ru_utime) + seconds(u.ru_stime), u.ru_nvcsw};
}

void EventLoopWait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

template <typename Wait>
void Measure(const char* name, double seconds, Wait wait) {
    const Usage before = Now();
    const auto start = std::chrono::steady_clock::now();
    double wall = 0;
    while (wall < seconds) {
        wait(500);
        wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const Usage after = Now();
    std::printf("%s_cpu_percent: %.3f\n", name, 100.0 * (after.cpuSeconds - before.cpuSeconds) / wall);
    std::printf("%s_voluntary_switches_per_s: %.1f\n", name, double(after.voluntary - before.voluntary) / wall);
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    QApplication app(argc, argv);
    SetProcessMessagesHook([] { QCoreApplication::processEvents(); });
    Measure("pumped_delay", seconds, [](int ms) { PumpedDelay(uint32_t(ms)); });
    Measure("event_loop_wait", seconds, [](int ms) { EventLoopWait(ms); });
    return 0;
}
