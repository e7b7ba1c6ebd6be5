#pragma once

#include <atomic>
#include <cstdint>

#include "LinkClock.h"
#include "MonitorChannel.h"

// The transfers to one display as the vendor commands make them: a message
// with or without a reply, each followed by its settle pause, and the pauses
// between retries. The selected display's channel is the monitor link's own
// (MessageBuffer, TransferWrite/TransferWriteRead, PumpedDelay on the
// interface thread); a further display's has its own buffer and handle and
// waits with plain sleeps of its clock on the thread that keeps it.
class DisplayChannel {
public:
    virtual ~DisplayChannel() = default;
    // MessageBufferSize bytes; nullptr while the link is not started.
    virtual uint8_t* Buffer() = 0;
    // The reply length the next WriteRead passes to DDCCIRead.
    virtual uint8_t& ReplyLength() = 0;
    // Buffer()[0..length) as one message, then the settle pause.
    virtual int32_t Write(uint8_t length) = 0;
    // Buffer()[0..length) and its reply into Buffer(), then the settle pause.
    virtual int32_t WriteRead(uint8_t length) = 0;
    // A pause of the caller between transfers (a retry).
    virtual void Pause(uint32_t ms) = 0;
    // Whether the transfers reach a display: not while the selected
    // display's channel has none selected (they carry nothing, report
    // success and leave the buffer as it is).
    virtual bool ReachesDisplay() { return true; }
};

// The selected display of the MonitorTable, exactly as TransferWrite and
// TransferWriteRead reach it.
DisplayChannel& SelectedDisplayChannel();

// One display by its handle, paced by `clock` (its sleeps are every pause).
class HandleChannel final : public DisplayChannel {
public:
    HandleChannel(int32_t handle, LinkClock& clock) : handle_(handle), clock_(clock) {}
    int32_t Handle() const { return handle_; }
    void SetHandle(int32_t handle) { handle_ = handle; }
    // While `*refuse` holds, every transfer fails at once and reaches no
    // display (the keeper is ending: no transfer without its waits).
    void RefuseWhile(const std::atomic<bool>* refuse) { refuse_ = refuse; }

    uint8_t* Buffer() override { return buffer_; }
    uint8_t& ReplyLength() override { return replyLength_; }
    int32_t Write(uint8_t length) override;
    int32_t WriteRead(uint8_t length) override;
    void Pause(uint32_t ms) override { clock_.Sleep(ms); }
    // Writes the display did not take, tries included, since the channel
    // was made: a display that was off or away for a moment may have lost
    // what it was sent, even when a later try went through.
    uint32_t UnacknowledgedWrites() const { return unacknowledged_; }

private:
    int32_t handle_;
    LinkClock& clock_;
    uint8_t buffer_[MessageBufferSize] = {};
    uint8_t replyLength_ = 0;
    uint32_t unacknowledged_ = 0;
    const std::atomic<bool>* refuse_ = nullptr;
};
