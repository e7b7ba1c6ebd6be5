#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "Bus.h"

// One display's bus as a backend keeps it: the bus itself (nullptr while it
// is closed) and the lock that lets one transfer at a time use it. Slots of
// different displays are independent, so transfers on different buses go on
// side by side, and one that waits (a display that does not answer) holds
// up only its own bus.
class BusSlot {
public:
    // Closes the bus now when no transfer holds it, otherwise as that
    // transfer ends. Safe from any thread.
    void CloseWhenFree();

private:
    friend class BusLease;
    std::mutex transfer_;
    std::unique_ptr<Bus> bus_;  // guarded by transfer_
    std::atomic<bool> closeRequested_{false};
};

// A slot's bus, held for one caller from construction to destruction: no
// other lease of the same slot exists meanwhile. An empty lease holds
// nothing (the display is gone or its bus cannot be opened).
class BusLease {
public:
    BusLease() = default;
    // Waits until no other lease holds the slot.
    explicit BusLease(std::shared_ptr<BusSlot> slot);
    // Holds the slot only when no other lease does (see Held).
    BusLease(std::shared_ptr<BusSlot> slot, std::try_to_lock_t);
    ~BusLease();
    BusLease(BusLease&&) = default;
    // Not assigned: the slot it held could go before its lock is released.
    BusLease& operator=(BusLease&&) = delete;

    Bus* get() const { return Held() ? slot_->bus_.get() : nullptr; }
    Bus& operator*() const { return *get(); }
    Bus* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool Held() const { return hold_.owns_lock(); }

    // Puts a newly opened bus into the held slot (replacing a closed one).
    void Put(std::unique_ptr<Bus> bus);
    // The bus reported it is gone: closed now; the next lease opens it afresh.
    void Close();

private:
    void CloseIfRequested();

    // Declared first, so that the lock below is released before the slot
    // (and its mutex) may go.
    std::shared_ptr<BusSlot> slot_;
    std::unique_lock<std::mutex> hold_;
};
