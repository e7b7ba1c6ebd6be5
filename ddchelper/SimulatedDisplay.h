#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "SimulationFile.h"
#include "SimulationState.h"

// One simulated Velk display at the byte level: it answers on 0x37 with
// DDC/CI frames and on 0x50 with its EDID, exactly as the wire would, and
// keeps what it receives in its memory (a SimDisplayState). It answers at
// once; pauses are the host's business.
class SimulatedDisplay {
public:
    explicit SimulatedDisplay(const SimDisplayConfig& config) : config_(config) {}

    // Takes a changed file section. The counts behind StopAnsweringAfter and
    // FailChannelWrites start again only when their value changed.
    void Reconfigure(const SimDisplayConfig& config);
    const SimDisplayConfig& Config() const { return config_; }

    // 0 or -errno, as a bus write. `memory` changes only when the display
    // accepts a DDC/CI message.
    int Write(uint8_t address, std::span<const uint8_t> bytes, SimDisplayState& memory);
    // Bytes read, or -errno.
    int Read(uint8_t address, std::span<uint8_t> buffer);

private:
    void Handle(const std::vector<uint8_t>& body, SimDisplayState& memory);
    // StopAnsweringAfter=N: the reply to message N can still be read; the
    // next write finds nobody there.
    bool TakesMessages() const;
    bool Silent() const;
    // FailChannelWrites: whether this write of a message is lost on the bus.
    bool LosesChannelQuery(const std::vector<uint8_t>& body);

    SimDisplayConfig config_;
    std::vector<uint8_t> pendingReply_;  // body of the reply to the last message
    bool unanswered_ = false;            // the last message asked the silent channel: reads fail
    uint32_t messagesSinceArmed_ = 0;    // messages since StopAnsweringAfter got its value
    bool silenced_ = false;              // a write came after the last message it takes
    uint64_t reads_ = 0;                 // DDC/CI reads seen, for FailEveryOtherRead
    int channelWritesLost_ = 0;          // FailChannelWrites: writes of the channel's query lost in a row
    size_t edidOffset_ = 0;
};

// The bytes of the vendor commands the display understands.
namespace velk {
constexpr uint8_t GetVcpOpcode = 0x01;
constexpr uint8_t SetVcpOpcode = 0x03;
constexpr uint8_t VcpReplyOpcode = 0x02;
constexpr uint8_t VendorVcpCode = 0xFE;
constexpr uint8_t SensorSubCommand = 0x0C;
constexpr uint8_t MatrixSubCommand = 0x08;
constexpr size_t SensorQueryLength = 6;
constexpr size_t MatrixMessageLength = 23;
}  // namespace velk
