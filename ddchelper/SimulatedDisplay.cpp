/*
 * Plays the display's side of the conversation: a written message is decoded and acted on at once,
 * and the body of its reply waits until a read frames it. Write applies the configured faults in a
 * fixed order, then hands an accepted body to Handle, which updates the caller's memory and may
 * fill pendingReply_. Read does not use that reply up, so it can be read again until a later write
 * clears it. The fault counters live in this object, the picture values and message totals in the
 * caller's SimDisplayState.
 */
#include "SimulatedDisplay.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "DdcFraming.h"
#include "Hex.h"

namespace {

constexpr uint8_t ResultOk = 0x00;
constexpr uint8_t ResultUnsupported = 0x01;
constexpr uint16_t VcpMaximum = 255;

// The length is tested first, so b[5] exists for callers once this returns true. The channel
// itself is not checked here; Handle answers one it does not have as unsupported.
bool IsSensorQuery(const std::vector<uint8_t>& b) {
    return b.size() == velk::SensorQueryLength && b[0] == velk::GetVcpOpcode && b[1] == velk::VendorVcpCode &&
           b[2] == velk::SensorSubCommand && b[3] == 0x00 && b[4] == 0x02;
}

bool IsMatrixWrite(const std::vector<uint8_t>& b) {
    return b.size() == velk::MatrixMessageLength && b[0] == velk::SetVcpOpcode && b[1] == velk::VendorVcpCode &&
           b[2] == velk::MatrixSubCommand && b[3] == 0x00 && b[4] == 0x05;
}

}  // namespace

void SimulatedDisplay::Reconfigure(const SimDisplayConfig& config) {
    if (config.stopAnsweringAfter != config_.stopAnsweringAfter) {
        messagesSinceArmed_ = 0;
        silenced_ = false;
    }
    if (config.failChannelWrites != config_.failChannelWrites) channelWritesLost_ = 0;
    if (config.poweredOff != config_.poweredOff) pendingReply_.clear();  // a reply does not outlive a power cycle
    config_ = config;
}

// With a limit of 2, messages 1 and 2 are taken and the next write is refused.
bool SimulatedDisplay::TakesMessages() const {
    return !config_.stopAnsweringAfter || messagesSinceArmed_ < *config_.stopAnsweringAfter;
}

// Reaching the limit is not enough, as the last reply must stay readable until a refused write
// sets silenced_. A limit of 0 has no such reply and is silent from the start.
bool SimulatedDisplay::Silent() const {
    return config_.stopAnsweringAfter && (silenced_ || *config_.stopAnsweringAfter == 0);
}

// Works in rounds of three: the first two writes of the query are lost, the third passes and
// resets the count. Other messages leave the count alone.
bool SimulatedDisplay::LosesChannelQuery(const std::vector<uint8_t>& body) {
    if (!config_.failChannelWrites || !IsSensorQuery(body) || body[5] != *config_.failChannelWrites) return false;
    constexpr int lostBeforeOneGoesThrough = 2;
    if (channelWritesLost_ < lostBeforeOneGoesThrough) {
        ++channelWritesLost_;
        return true;
    }
    channelWritesLost_ = 0;
    return false;
}

int SimulatedDisplay::Write(uint8_t address, std::span<const uint8_t> bytes, SimDisplayState& memory) {
    if (address == ddcci::EdidAddress) {
        if (!bytes.empty()) edidOffset_ = bytes[0];
        return 0;
    }
    if (address != ddcci::DdcCiAddress || config_.poweredOff) return -ENXIO;  // nobody acknowledges
    if (!TakesMessages()) {
        silenced_ = true;
        return -ENXIO;
    }
    // Returning before the counters are raised means failed writes do not use up the
    // StopAnsweringAfter limit.
    if (config_.failWrites) return -EIO;
    const auto body = ddcci::DecodeHostMessage(bytes);
    if (body && LosesChannelQuery(*body)) return -EIO;  // the answer to the request before stays
    // Cleared even when the message is garbled, so an old reply cannot pass for the answer to this
    // one.
    pendingReply_.clear();
    unanswered_ = false;
    if (!body) return 0;  // a garbled message is dropped, as a display does
    ++messagesSinceArmed_;
    ++memory.messages;
    memory.lastMessage = ltk::HexBytes(*body);
    Handle(*body, memory);
    return 0;
}

void SimulatedDisplay::Handle(const std::vector<uint8_t>& b, SimDisplayState& memory) {
    if (IsSensorQuery(b)) {
        ++memory.sensorQueries;
        const uint8_t channel = b[5];
        // An unset silentChannel equals no channel. A match makes Read fail outright instead of
        // returning a frame with an empty body.
        if (channel == config_.silentChannel) {
            unanswered_ = true;
        } else if (channel < config_.sensor.size()) {
            // The count goes out low byte first, 0x0123 as 23 01, unlike the VCP values below,
            // which go high byte first.
            const uint16_t count = config_.sensor[channel];
            pendingReply_ = {velk::VcpReplyOpcode,
                             ResultOk,
                             velk::VendorVcpCode,
                             velk::SensorSubCommand,
                             channel,
                             static_cast<uint8_t>(count & 0xFF),
                             static_cast<uint8_t>(count >> 8)};
        } else {
            pendingReply_ = {
                velk::VcpReplyOpcode, ResultUnsupported, velk::VendorVcpCode, velk::SensorSubCommand, channel, 0, 0};
        }
    } else if (IsMatrixWrite(b)) {
        std::array<uint16_t, 9> m{};
        // Each value is high byte first, so 04 00 gives 1024; the last pair is b[21] and b[22],
        // the end of the 23-byte message.
        for (size_t i = 0; i < m.size(); ++i) m[i] = static_cast<uint16_t>(b[5 + 2 * i] << 8 | b[6 + 2 * i]);
        memory.matrix = m;
        ++memory.matrixWrites;
    } else if (b.size() == 4 && b[0] == velk::SetVcpOpcode && b[1] != velk::VendorVcpCode) {
        memory.vcp[b[1]] = static_cast<uint16_t>(b[2] << 8 | b[3]);
        ++memory.vcpWrites;
    } else if (b.size() == 2 && b[0] == velk::GetVcpOpcode && b[1] != velk::VendorVcpCode) {
        // MCCS Get VCP Feature reply: result, code, type, maximum, current.
        const auto it = memory.vcp.find(b[1]);
        if (it == memory.vcp.end()) {
            pendingReply_ = {velk::VcpReplyOpcode, ResultUnsupported, b[1], 0, 0, 0, 0, 0};
        } else {
            pendingReply_ = {velk::VcpReplyOpcode,
                             ResultOk,
                             b[1],
                             0x00,
                             static_cast<uint8_t>(VcpMaximum >> 8),
                             static_cast<uint8_t>(VcpMaximum & 0xFF),
                             static_cast<uint8_t>(it->second >> 8),
                             static_cast<uint8_t>(it->second & 0xFF)};
        }
    }
    // Anything else is taken and ignored.
}

int SimulatedDisplay::Read(uint8_t address, std::span<uint8_t> buffer) {
    std::fill(buffer.begin(), buffer.end(), 0);
    if (address == ddcci::EdidAddress) {
        // Reading does not advance edidOffset_, so a host has to write an offset to reach later
        // bytes. Past the EDID's end the zeros from the fill remain.
        for (size_t i = 0; i < buffer.size() && edidOffset_ + i < config_.edid.size(); ++i)
            buffer[i] = config_.edid[edidOffset_ + i];
        return static_cast<int>(buffer.size());
    }
    if (address != ddcci::DdcCiAddress || Silent() || config_.poweredOff || unanswered_) return -ENXIO;
    ++reads_;
    if (config_.failReads) return -EIO;
    // reads_ has just been raised, so the first read fails, the second passes and the third fails.
    if (config_.failEveryOtherRead && reads_ % 2 == 1) return -EIO;
    const bool silent = config_.nullReplies || pendingReply_.empty();
    std::vector<uint8_t> frame = ddcci::EncodeReply(silent ? std::vector<uint8_t>{} : pendingReply_);
    // Flipping every bit guarantees that the last byte differs from the right one.
    if (config_.badChecksum && !silent) frame.back() ^= 0xFF;
    std::copy_n(frame.begin(), std::min(frame.size(), buffer.size()), buffer.begin());
    return static_cast<int>(buffer.size());
}
