#pragma once

#include <cstdint>

// Every time the link and a kept display wait for, in milliseconds of the
// link clock, in one place. A time scale (LinkTimeScale) makes the system
// link clock run that many times faster than real time, so whole-program
// tests and the bench can live through a silence of GoneAfter in a fraction
// of it; the times themselves never change.
namespace LinkTimes {

// DDC/CI: the host gives the display at least 40 ms between a request and
// the read of its reply.
inline constexpr uint32_t ReplyWait = 40;
// A failed write or read is tried once more after this pause.
inline constexpr uint32_t FailedTransferPause = 100;
// After every transfer, the display's own settle time before the next one.
inline constexpr uint32_t TransferSettle = 80;
// Without an event wait, a pumped pause looks at the clock this often.
inline constexpr uint32_t PumpStep = 2;

// The automatic mode's pause between two turns.
inline constexpr uint32_t Turn = 500;
// Before each further read of the low-light averaging.
inline constexpr uint32_t LowLightReadWait = 300;
// A display not read by the automatic mode, or missing, is probed at most
// this often.
inline constexpr uint32_t ProbeInterval = 5000;
// A burst of display-change or resume events has settled after this long.
inline constexpr uint32_t CheckSettle = 500;
// A display that answered nothing for this long is gone; one missing from
// the enumerations this long has been unplugged for good.
inline constexpr uint32_t GoneAfter = 10000;

}  // namespace LinkTimes

// How many link-clock milliseconds pass in one real millisecond: 1 unless
// the environment variable LTK_TIME_SCALE (read once, a number of 1 to 1000)
// or a test says otherwise.
double LinkTimeScale();
void SetLinkTimeScale(double scale);
// Real milliseconds for `ticks` of the scaled link clock (at least 1 for a
// wait that is not nothing).
uint32_t RealMsFor(uint32_t ticks);
