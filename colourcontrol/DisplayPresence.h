#pragma once

#include <cstdint>

// Whether the selected display answers, and when to look at it again. The
// automatic loop's readings tell on every turn; otherwise, and all the time
// the display is missing, one probe at most every ProbeInterval. A change of
// the displays (hot-plug) or a resume of the machine asks for a fresh look,
// taken once the burst of such events has settled for CheckSettle.
// Times are ticks of the link clock (unsigned differences).
class DisplayPresence {
public:
    static constexpr uint32_t ProbeInterval = 5000;
    static constexpr uint32_t CheckSettle = 500;

    DisplayPresence() = default;
    DisplayPresence(bool present, uint32_t now) : present_(present), lastLook_(now) {}

    bool Present() const { return present_; }
    // The display answered, or did not, at `now`; true when Present() changed.
    bool Note(bool answered, uint32_t now);

    // Whether it is time to look: a requested check has settled, or the last
    // look was ProbeInterval ago.
    bool LookDue(uint32_t now) const;
    // Whether a requested check has settled (the automatic loop looks then
    // even while its readings go through).
    bool CheckDue(uint32_t now) const;
    // A look starts at `now`. True when it is to find the display afresh
    // (enumerate again): it is missing, or a check was asked for.
    bool StartLook(uint32_t now);

    void RequestCheck(uint32_t now);
    // Milliseconds from `now` until LookDue (0 when it is due already).
    uint32_t NextLookIn(uint32_t now) const;

private:
    bool present_ = false;
    uint32_t lastLook_ = 0;
    bool checkRequested_ = false;
    uint32_t requestedAt_ = 0;
};
