#pragma once

#include <chrono>
#include <functional>

// The one condition wait of the tests, for what another thread or process
// does: polls `done` until it holds or `limit` has passed. Between polls the
// calling thread's pending events run, so that results queued to it (a
// keeper thread's reports, a bus reply) arrive while it waits.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20));
