// Whatever a display (or a broken bus) returns, DDCCIRead either fails and
// leaves the caller's buffer alone, or delivers a frame that checks out.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "DDCHelper.h"
#include "DdcFraming.h"
#include "HelperSession.h"

namespace {

// Accepts each write and answers each read with the same bytes from the start. A reply shorter
// than the buffer gives a short read, an empty one gives 0.
class ScriptedBus final : public Bus {
public:
    explicit ScriptedBus(std::vector<uint8_t> reply) : bytes(std::move(reply)) {}
    std::vector<uint8_t> bytes;
    int Write(uint8_t, std::span<const uint8_t>) override { return 0; }
    int Read(uint8_t, std::span<uint8_t> buffer) override {
        const size_t n = std::min(bytes.size(), buffer.size());
        std::copy_n(bytes.begin(), n, buffer.begin());
        return static_cast<int>(n);
    }
};

class OneBusBackend final : public DisplayBackend {
public:
    explicit OneBusBackend(std::vector<uint8_t> reply) {
        // The lease is a temporary that lets go at the end of this statement; one kept longer
        // would hold the slot when Open wants it.
        BusLease(slot_).Put(std::make_unique<ScriptedBus>(std::move(reply)));
    }
    std::vector<std::string> Enumerate() override { return {"fuzz"}; }
    BusLease Open(const std::string&) override { return BusLease(slot_); }
    int32_t InstallDriver(int32_t, int32_t) override { return 0; }
    int32_t UninstallDriver() override { return 0; }

private:
    std::shared_ptr<BusSlot> slot_ = std::make_shared<BusSlot>();
};

}  // namespace

// The first input byte is the room the caller claims to have, the rest is what the bus returns. An
// empty input has no such byte and is skipped.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const std::span<const uint8_t> raw(data + 1, size - 1);

    size_t frameLength = 0;
    if (ddcci::CheckReply(raw, &frameLength) == ddcci::ReplyStatus::Ok) {
        // An accepted frame has at least source, length, one body byte and checksum, since a null
        // message has a status of its own.
        if (frameLength > raw.size() || frameLength < 4) std::abort();
        if (ddcci::XorChecksum(0x50, raw.first(frameLength)) != 0) std::abort();
    }

    HelperSession session(std::make_unique<OneBusBackend>(std::vector<uint8_t>(raw.begin(), raw.end())));
    int32_t handle = 0;
    if (session.EnumGetFirst(&handle) != DDCHELPER_OK) std::abort();
    uint8_t buffer[256];
    // The pattern shows afterwards whether a failed read wrote anything. 256 bytes are enough for
    // any room that one input byte can claim.
    std::memset(buffer, 0xA5, sizeof buffer);
    uint8_t length = data[0];
    const int32_t result = session.Read(handle, buffer, &length);
    if (result == DDCHELPER_OK) {
        // On success the length may shrink to the frame but never grow past the room given, and
        // the frame must start with the display's source byte.
        if (length > data[0] || length == 0 || buffer[0] != ddcci::DisplaySource) std::abort();
    } else {
        if (length != data[0]) std::abort();
        for (uint8_t b : buffer) {
            if (b != 0xA5) std::abort();
        }
    }
    return 0;
}
