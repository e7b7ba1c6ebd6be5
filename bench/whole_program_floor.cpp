// The floor of the steady automatic mode: a bare Qt program that makes the
// same transfers and waits as the tray program keeping N displays, and
// nothing else. Per display and turn: four sensor queries, each a write, a
// 40 ms sleep and a read through the helper library's C API, then an 80 ms
// wait; then a 500 ms wait before the next turn. The first display's loop
// waits in the event loop on the main thread, as the program's panel does; each
// further display has a thread of its own with plain sleeps, as the
// program's kept displays have. No log, no window, no timer of its own:
// what the tray program costs beyond this is its own. With `sleep` it sends
// nothing and only waits: the difference is what the helper library's own
// path (sessions, framing, the bus) costs per transfer.
//   whole_program_floor [displays [transfers|sleep]]    (runs until SIGTERM;
//       DDCHELPER_SIMULATION names the simulated displays)
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "DDCHelper.h"
#include "VendorCommands.h"

namespace {

constexpr auto kReplyWait = std::chrono::milliseconds(40);
constexpr int kSettleMs = 80;
constexpr int kTurnWaitMs = 500;

using Wait = void (*)(int ms);

void PlainSleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// As the tray program's wait: asleep in the event loop until the deadline.
void EventLoopSleep(int ms) {
    static QTimer deadline;
    deadline.setSingleShot(true);
    deadline.setTimerType(Qt::PreciseTimer);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    deadline.start(ms);
    while (std::chrono::steady_clock::now() < end) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    deadline.stop();
}

// A handle of 0 sends nothing: the waits alone.
[[noreturn]] void Turns(int32_t handle, Wait wait) {
    for (;;) {
        for (uint8_t channel = 0; channel < SensorChannelCount; ++channel) {
            uint8_t query[SensorQueryLength];
            EncodeSensorQuery(channel, query);
            if (handle != 0) DDCCIWrite(handle, query, SensorQueryLength);
            std::this_thread::sleep_for(kReplyWait);
            uint8_t reply[SensorReplyLength];
            uint8_t length = SensorReplyLength;
            if (handle != 0) DDCCIRead(handle, reply, &length);
            wait(kSettleMs);
        }
        wait(kTurnWaitMs);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int displays = argc > 1 ? std::atoi(argv[1]) : 1;
    const bool sleepOnly = argc > 2 && std::strcmp(argv[2], "sleep") == 0;
    QApplication app(argc, argv);
    std::vector<int32_t> handles;
    if (sleepOnly) {
        handles.assign(size_t(std::max(displays, 1)), 0);
    } else {
        if (InitDDCHelper() != DDCHELPER_OK) return 1;
        int32_t handle = 0;
        for (int32_t r = EnumGetFirst(&handle); r == DDCHELPER_OK && int(handles.size()) < displays;
             r = EnumGetNext(&handle))
            handles.push_back(handle);
    }
    if (int(handles.size()) < displays) {
        std::fprintf(stderr, "whole_program_floor: %zu of %d displays found\n", handles.size(), displays);
        return 1;
    }
    for (size_t d = 1; d < handles.size(); ++d) std::thread([h = handles[d]] { Turns(h, &PlainSleep); }).detach();
    std::puts("ready");
    std::fflush(stdout);
    QTimer::singleShot(0, [h = handles[0]] { Turns(h, &EventLoopSleep); });
    return QApplication::exec();
}
