#include "LinkClock.h"

#include <chrono>
#include <thread>

namespace {

class MonotonicClock final : public LinkClock {
public:
    uint32_t TickCount() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
    }
    void Sleep(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
};

LinkClock* gCurrentClock = nullptr;

}  // namespace

LinkClock& SystemLinkClock() {
    static MonotonicClock clock;
    return clock;
}

LinkClock& CurrentLinkClock() { return gCurrentClock ? *gCurrentClock : SystemLinkClock(); }

void SetLinkClock(LinkClock* clock) { gCurrentClock = clock; }
