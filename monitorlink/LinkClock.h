#pragma once

#include <cstdint>

// Every pause of the monitor link and its 32-bit millisecond tick go through
// this clock, so that tests can run pauses and retries on a fake clock.
class LinkClock {
public:
    virtual ~LinkClock() = default;
    // Milliseconds of a monotonic clock, wrapping at 2^32; only unsigned
    // differences of two ticks mean anything.
    virtual uint32_t TickCount() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

// The monotonic system clock.
LinkClock& SystemLinkClock();
// The clock the monitor link uses now.
LinkClock& CurrentLinkClock();
// Puts `clock` in place (it must outlive its use); nullptr restores the
// system clock.
void SetLinkClock(LinkClock* clock);
