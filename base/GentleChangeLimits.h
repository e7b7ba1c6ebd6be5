#pragma once

namespace ltk {

// A whole-number setting's allowed values and the value a missing or
// unusable one stands for.
struct SettingRange {
    int low;
    int high;
    int fallback;
    constexpr bool Contains(int value) const { return value >= low && value <= high; }
};

// Milliseconds a new colour matrix takes to fade in; 0 jumps to it.
inline constexpr SettingRange TransitionMsRange{0, 10000, 0};
// Percent of the automatic mode's adaptation the display gets; 0 keeps it
// neutral, 100 is the whole computed matrix.
inline constexpr SettingRange AdaptationStrengthRange{0, 100, 100};

}  // namespace ltk
