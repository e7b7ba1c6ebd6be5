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
// Writes a day to one display after which its fades go as single writes; 0
// sets no limit. Monitors are rated for some 10,000 to 100,000 writes of
// their memory: 25 a day keep the high rating for eleven years, and fades
// add no more than 25 writes to any day beyond the one per change that always
// goes. No budget keeps the low rating for ten years (2.7 writes a day): the
// changes alone go past it. More than the high rating a day limits nothing.
inline constexpr SettingRange DailyWriteBudgetRange{0, 100000, 25};

}  // namespace ltk
