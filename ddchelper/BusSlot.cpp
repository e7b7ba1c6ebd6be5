#include "BusSlot.h"

void BusSlot::CloseWhenFree() {
    closeRequested_ = true;
    // A lease that holds the slot now sees the request when it ends; one
    // that ended before the request was made left the slot free to take.
    std::unique_lock<std::mutex> hold(transfer_, std::try_to_lock);
    if (hold && closeRequested_.exchange(false)) bus_.reset();
}

BusLease::BusLease(std::shared_ptr<BusSlot> slot) : slot_(std::move(slot)) {
    if (!slot_) return;
    hold_ = std::unique_lock<std::mutex>(slot_->transfer_);
    CloseIfRequested();
}

BusLease::BusLease(std::shared_ptr<BusSlot> slot, std::try_to_lock_t) : slot_(std::move(slot)) {
    if (!slot_) return;
    hold_ = std::unique_lock<std::mutex>(slot_->transfer_, std::try_to_lock);
    if (hold_) CloseIfRequested();
}

BusLease::~BusLease() {
    if (!hold_) return;
    CloseIfRequested();
    hold_.unlock();
    // A request made between the look above and the unlock found the slot
    // held and left it to this lease: it is honoured now (or by the lease
    // that took the slot meanwhile).
    if (slot_->closeRequested_) slot_->CloseWhenFree();
}

void BusLease::CloseIfRequested() {
    if (slot_->closeRequested_.exchange(false)) slot_->bus_.reset();
}

void BusLease::Put(std::unique_ptr<Bus> bus) {
    if (Held()) slot_->bus_ = std::move(bus);
}

void BusLease::Close() {
    if (Held()) slot_->bus_.reset();
}
