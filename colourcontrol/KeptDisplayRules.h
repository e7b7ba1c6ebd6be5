#pragma once

#include <cstdint>
#include <functional>

#include "SensorReading.h"

// The rules by which a display is kept in the automatic mode, written once
// for the first display's loop on the interface thread and for the further
// displays' loops on their own threads: each caller passes its own reading,
// reference, debounce counter and its own ways to read and to wait.

// Debounce state: 0 settled, 256..258 counting steady turns after a change,
// 259 and more due (the value at program start).
constexpr int32_t DebounceCounterAtStart = 259;

// A channel at or below the dark count: such a reading never brings a matrix.
bool IsDark(const SensorReading& reading);

// After a display came back (or was found afresh), `freshMatrixDue`: the
// first reading that is not dark brings gains at once (true), not the matrix
// of the light before, and the debounce starts over from it.
bool StartAfreshFrom(const SensorReading& current, SensorReading& reference, int32_t& debounceCounter,
                     bool& freshMatrixDue);

// The debounce test on `current`: a channel at or below 1 changes nothing; a
// channel more than 5 % off `reference` records `current` as the new
// reference and starts the count; the third steady turn after that makes
// new gains due (true) and settles the counter.
bool LightChangeDue(const SensorReading& current, SensorReading& reference, int32_t& debounceCounter);

// One sensor reading into `reading`, with the low-light averaging: a white
// count below 10 takes up to four further reads, `wait`(300) before each,
// while `keepAveraging` holds; a further read that fails adds nothing and
// ends the averaging, so the mean is over the reads that completed. The
// status of the first read: 0 complete, negative when it failed.
using SensorRead = std::function<int32_t(SensorReading&)>;
using PauseFor = std::function<void(uint32_t ms)>;
using KeepAveraging = std::function<bool()>;
int32_t ReadWithLowLightAveraging(SensorReading& reading, const SensorRead& read, const PauseFor& wait,
                                  const KeepAveraging& keepAveraging);
