/*
 * Supplies the tick and the sleep behind the link's pauses. Ticks are multiplied by one shared
 * scale and sleeps divided by it, so a wait measured in ticks stays in step with its sleeps. A
 * replaceable pointer picks the clock, falling back to the system one when null.
 */
#include "LinkClock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "LinkTimes.h"

namespace {

double ScaleFromEnvironment() {
    const char* text = std::getenv("LTK_TIME_SCALE");
    if (text == nullptr || *text == '\0') return 1.0;
    char* end = nullptr;
    const double scale = std::strtod(text, &end);
    // Trailing characters reject the whole text: "10x" gives 1, not 10.
    if (end == text || *end != '\0' || !std::isfinite(scale) || scale < 1.0 || scale > 1000.0) return 1.0;
    return scale;
}

std::atomic<double>& Scale() {
    static std::atomic<double> scale{ScaleFromEnvironment()};
    return scale;
}

// The steady clock, run LinkTimeScale() times faster.
class MonotonicClock final : public LinkClock {
public:
    uint32_t TickCount() override {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        // The factor applies to all time since the clock's epoch, so a scale change makes the tick
        // jump; differences taken across it mean nothing.
        const double ms = std::chrono::duration<double, std::milli>(now).count() * Scale().load();
        // Going through 64 bits makes the tick wrap modulo 2^32; converting an oversized double
        // straight to uint32_t is undefined.
        return static_cast<uint32_t>(static_cast<uint64_t>(ms));
    }
    void Sleep(uint32_t ms) override {
        const double scale = Scale().load();
        if (scale == 1.0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return;
        }
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(ms / scale));
    }
};

LinkClock* gCurrentClock = nullptr;

}  // namespace

double LinkTimeScale() { return Scale().load(); }

// A NaN fails the comparison and becomes 1 too.
void SetLinkTimeScale(double scale) { Scale().store(scale >= 1.0 ? scale : 1.0); }

uint32_t RealMsFor(uint32_t ticks) {
    if (ticks == 0) return 0;
    const double scale = Scale().load();
    if (scale == 1.0) return ticks;
    // Rounded up so that a wait does not end before its ticks have passed: 5 ticks at scale 2 give
    // 3 ms.
    const double ms = std::ceil(ticks / scale);
    return ms < 1.0 ? 1u : static_cast<uint32_t>(ms);
}

LinkClock& SystemLinkClock() {
    static MonotonicClock clock;
    return clock;
}

LinkClock& CurrentLinkClock() { return gCurrentClock ? *gCurrentClock : SystemLinkClock(); }

void SetLinkClock(LinkClock* clock) { gCurrentClock = clock; }
