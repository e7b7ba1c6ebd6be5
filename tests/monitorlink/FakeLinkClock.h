#pragma once

#include <cstdint>
#include <vector>

#include "LinkClock.h"

// A clock whose Sleep advances the tick at once, so pauses cost no real time
// and can be measured exactly.
class FakeLinkClock final : public LinkClock {
public:
    uint32_t TickCount() override { return tick; }
    void Sleep(uint32_t ms) override {
        sleeps.push_back(ms);
        tick += ms;
    }

    uint32_t tick = 1000;
    std::vector<uint32_t> sleeps;
};
