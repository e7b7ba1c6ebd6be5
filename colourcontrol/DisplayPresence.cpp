#include "DisplayPresence.h"

#include <algorithm>

bool DisplayPresence::Note(bool answered, uint32_t now) {
    lastLook_ = now;
    const bool changed = answered != present_;
    present_ = answered;
    return changed;
}

bool DisplayPresence::CheckDue(uint32_t now) const { return checkRequested_ && now - requestedAt_ >= CheckSettle; }

bool DisplayPresence::LookDue(uint32_t now) const { return CheckDue(now) || now - lastLook_ >= ProbeInterval; }

bool DisplayPresence::StartLook(uint32_t now) {
    lastLook_ = now;
    const bool afresh = !present_ || checkRequested_;
    checkRequested_ = false;
    return afresh;
}

void DisplayPresence::RequestCheck(uint32_t now) {
    checkRequested_ = true;
    requestedAt_ = now;
}

uint32_t DisplayPresence::NextLookIn(uint32_t now) const {
    const uint32_t sinceLook = now - lastLook_;
    uint32_t next = sinceLook >= ProbeInterval ? 0 : ProbeInterval - sinceLook;
    if (checkRequested_) {
        const uint32_t sinceRequest = now - requestedAt_;
        next = std::min(next, sinceRequest >= CheckSettle ? 0 : CheckSettle - sinceRequest);
    }
    return next;
}
