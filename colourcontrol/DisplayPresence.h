#pragma once

#include <cstdint>

#include "LinkTimes.h"

// Whether the selected display answers, and when to look at it again. The
// automatic loop's readings tell on every turn; otherwise, and all the time
// the display is missing, one probe at most every ProbeInterval. A change of
// the displays (hot-plug) or a resume of the machine asks for a fresh look,
// taken once the burst of such events has settled for CheckSettle.
//
// A display is gone only once it answered nothing for GoneAfter: a shorter
// silence (a bus glitch, a power blip) changes nothing the user is told, but
// the display may have lost its matrix, so it gets the mode's matrix again
// when it answers. A reading that fails while the display answers other
// queries is a fault of its sensor, not an absence.
// Times are ticks of the link clock (unsigned differences).
class DisplayPresence {
public:
    static constexpr uint32_t ProbeInterval = LinkTimes::ProbeInterval;
    static constexpr uint32_t CheckSettle = LinkTimes::CheckSettle;
    static constexpr uint32_t GoneAfter = LinkTimes::GoneAfter;

    DisplayPresence() = default;
    DisplayPresence(bool present, uint32_t now) : present_(present), lastLook_(now), lastAnswer_(now) {}

    bool Present() const { return present_; }
    // The display answered, or did not, at `now`; true when Present() changed.
    bool Note(bool answered, uint32_t now);

    // Whether it is time to look: a requested check has settled, the last
    // look was ProbeInterval ago, or a silent display has been silent for
    // GoneAfter.
    bool LookDue(uint32_t now) const;
    // Whether a requested check has settled (the automatic loop looks then
    // even while its readings go through).
    bool CheckDue(uint32_t now) const;
    // A look starts at `now`. True when it is to find the display afresh
    // (enumerate again): it is missing or silent, or a check was asked for.
    bool StartLook(uint32_t now);

    void RequestCheck(uint32_t now);
    // Milliseconds from `now` until LookDue (0 when it is due already).
    uint32_t NextLookIn(uint32_t now) const;

    // Whether the display, answering now, is to get the current mode's
    // matrix again: it came back, it answers after a silence, or a requested
    // check has looked at it. True once per such event.
    bool TakeResend();

    // The sensor as the readings show it: faulty from a reading that failed
    // while the display answered, sound again from a complete one. True
    // when SensorFault() changed.
    bool NoteReading(bool complete);
    bool SensorFault() const { return sensorFault_; }

    // A reading got `channelsRead` of four channels: true when that shows the
    // display answered (some channel came in). One that got none may have
    // asked a channel the sensor never answers, so only a probe of another
    // channel can tell, and ProbeChannel() names it.
    bool ReadingAnswered(bool complete, int channelsRead);
    // The sensor channel a probe asks: white, or red after a reading in
    // which white was the channel that failed.
    uint8_t ProbeChannel() const { return probeChannel_; }
    // The channel a probe asks when ProbeChannel() went unanswered (red for
    // white, white for red); ProbeWith makes the one that answered the next
    // probes' channel.
    uint8_t OtherProbeChannel() const;
    void ProbeWith(uint8_t channel) { probeChannel_ = channel; }

private:
    bool present_ = false;
    bool silent_ = false;  // the last exchange went unanswered
    bool resendDue_ = false;
    bool sensorFault_ = false;
    uint8_t probeChannel_ = 3;  // white
    uint32_t lastLook_ = 0;
    uint32_t lastAnswer_ = 0;
    bool checkRequested_ = false;
    uint32_t requestedAt_ = 0;
};
