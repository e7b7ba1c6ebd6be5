/*
 * Decides, turn by turn, when an ambient light reading is worth new display gains. A reading may
 * first be averaged in low light; it then goes to StartAfreshFrom and, if that returns false, to
 * LightChangeDue. The rules keep no state of their own: reference, counter and flag belong to the
 * caller, who must pass the same ones on every turn.
 */
#include "KeptDisplayRules.h"

#include <cstdlib>

#include "LinkTimes.h"

namespace {

constexpr int32_t kLowLightWhite = 10;
constexpr int kFurtherLowLightReads = 4;
constexpr uint32_t kFurtherReadWait = LinkTimes::LowLightReadWait;
constexpr int32_t kDarkCount = 1;
constexpr int64_t kChangePercent = 5;
constexpr int32_t kDebounceChanged = 256;
constexpr int32_t kDebounceDue = DebounceCounterAtStart;

bool ChannelChanged(int32_t current, int32_t reference) {
    if (reference <= kDarkCount) return true;
    // The division drops the fraction: against a reference of 1000 a count of 1059 gives 5 and
    // passes as steady, while 1060 gives 6 and is a change.
    const int64_t percent = std::llabs(int64_t(current) - reference) * 100 / reference;
    return percent > kChangePercent;
}

}  // namespace

bool IsDark(const SensorReading& reading) {
    for (int32_t count : {reading.red, reading.green, reading.blue, reading.white})
        if (count <= kDarkCount) return true;
    return false;
}

bool StartAfreshFrom(const SensorReading& current, SensorReading& reference, int32_t& debounceCounter,
                     bool& freshMatrixDue) {
    if (!freshMatrixDue || IsDark(current)) return false;
    freshMatrixDue = false;
    reference = current;
    debounceCounter = 0;
    return true;
}

bool LightChangeDue(const SensorReading& current, SensorReading& reference, int32_t& debounceCounter) {
    if (IsDark(current)) return false;
    const int32_t now[4] = {current.red, current.green, current.blue, current.white};
    const int32_t before[4] = {reference.red, reference.green, reference.blue, reference.white};

    bool changed = false;
    for (int channel = 0; channel < 4 && !changed; ++channel) changed = ChannelChanged(now[channel], before[channel]);

    if (changed) {
        debounceCounter = kDebounceChanged;
        reference = current;
    } else if (debounceCounter >= kDebounceChanged) {
        // A settled counter of 0 stays 0 in a steady light. After a change has set 256, steady
        // turns give 257, 258 and then 259, which is due.
        ++debounceCounter;
    }
    if (debounceCounter >= kDebounceDue) {
        debounceCounter = 0;
        return true;
    }
    return false;
}

int32_t ReadWithLowLightAveraging(SensorReading& reading, const SensorRead& read, const PauseFor& wait,
                                  const KeepAveraging& keepAveraging) {
    const int32_t status = read(reading);
    if (status < 0 || reading.white >= kLowLightWhite) return status;
    SensorReading sum = reading;
    int32_t completed = 1;
    for (int n = 0; n < kFurtherLowLightReads && keepAveraging(); ++n) {
        wait(kFurtherReadWait);
        SensorReading further;
        if (read(further) < 0) break;
        sum.red += further.red;
        sum.green += further.green;
        sum.blue += further.blue;
        sum.white += further.white;
        ++completed;
    }
    // Integer means over the completed reads: whites of 9, 8 and 8 before a failed read give 25 /
    // 3 = 8.
    reading = {sum.red / completed, sum.green / completed, sum.blue / completed, sum.white / completed};
    return status;
}
