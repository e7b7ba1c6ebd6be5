#pragma once

#include <cstdint>

// The tray program's wait of PumpedDelay (SetEventWaitHook): blocks in Qt's
// event loop until `ms` milliseconds have passed or events came and were
// handled, whichever is first. The thread sleeps in between; nothing polls.
void WaitInEventLoop(uint32_t ms);
