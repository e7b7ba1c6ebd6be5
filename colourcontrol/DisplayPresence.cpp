/*
 * Tracks one display's presence from the outcome of each exchange and works out when to look
 * again. Note takes in answers and silences, NextLookIn derives the wait from the stored ticks,
 * StartLook uses up a requested check, and TakeResend hands out the resend that Note or StartLook
 * left pending.
 */
#include "DisplayPresence.h"

#include <algorithm>

bool DisplayPresence::Note(bool answered, uint32_t now) {
    lastLook_ = now;
    if (answered) {
        lastAnswer_ = now;
        const bool changed = !present_;
        if (silent_ || changed) resendDue_ = true;
        silent_ = false;
        present_ = true;
        return changed;
    }
    silent_ = true;
    // The unsigned difference holds across a wrap of the tick counter: lastAnswer_ 0xFFFFFFF0 and
    // now 0x10 give 32.
    if (!present_ || now - lastAnswer_ < GoneAfter) return false;
    present_ = false;
    return true;
}

bool DisplayPresence::CheckDue(uint32_t now) const { return checkRequested_ && now - requestedAt_ >= CheckSettle; }

bool DisplayPresence::LookDue(uint32_t now) const { return NextLookIn(now) == 0; }

bool DisplayPresence::StartLook(uint32_t now) {
    lastLook_ = now;
    const bool afresh = !present_ || silent_ || checkRequested_;
    // The check's resend waits for the display to answer: a look taken while
    // a power blip lasts still ends in the matrix once it is back.
    if (checkRequested_) resendDue_ = true;
    checkRequested_ = false;
    return afresh;
}

// Each request restarts the settle time, so a burst is counted from its last event.
void DisplayPresence::RequestCheck(uint32_t now) {
    checkRequested_ = true;
    requestedAt_ = now;
}

uint32_t DisplayPresence::NextLookIn(uint32_t now) const {
    const auto remaining = [](uint32_t since, uint32_t bound) { return since >= bound ? 0 : bound - since; };
    uint32_t next = remaining(now - lastLook_, ProbeInterval);
    if (present_ && silent_) next = std::min(next, remaining(now - lastAnswer_, GoneAfter));
    if (checkRequested_) next = std::min(next, remaining(now - requestedAt_, CheckSettle));
    return next;
}

bool DisplayPresence::TakeResend() {
    if (!resendDue_ || silent_ || !present_) return false;
    resendDue_ = false;
    return true;
}

namespace {
constexpr uint8_t kRedChannel = 0;
constexpr uint8_t kWhiteChannel = 3;
}  // namespace

uint8_t DisplayPresence::OtherProbeChannel() const {
    return probeChannel_ == kWhiteChannel ? kRedChannel : kWhiteChannel;
}

bool DisplayPresence::ReadingAnswered(bool complete, int channelsRead) {
    // With 3 channels read, white (channel 3) is the one that failed, so red is probed next; with
    // 1 read, white is.
    if (!complete) probeChannel_ = channelsRead == kWhiteChannel ? kRedChannel : kWhiteChannel;
    return complete || channelsRead > 0;
}

bool DisplayPresence::NoteReading(bool complete) {
    const bool changed = sensorFault_ == complete;
    sensorFault_ = !complete;
    return changed;
}
