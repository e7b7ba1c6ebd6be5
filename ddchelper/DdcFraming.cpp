#include "DdcFraming.h"

#include <algorithm>

namespace ddcci {

uint8_t XorChecksum(uint8_t seed, std::span<const uint8_t> bytes) {
    uint8_t sum = seed;
    for (uint8_t b : bytes) sum ^= b;
    return sum;
}

size_t EncodeHostMessage(std::span<const uint8_t> body, std::span<uint8_t> frame) {
    if (body.empty() || body.size() > MaxBodyLength || frame.size() < body.size() + FrameOverhead) return 0;
    frame[0] = HostSource;
    frame[1] = static_cast<uint8_t>(LengthFlag | body.size());
    std::copy(body.begin(), body.end(), frame.begin() + 2);
    const size_t length = body.size() + FrameOverhead;
    frame[length - 1] = XorChecksum(DisplayAddress, frame.first(length - 1));
    return length;
}

std::vector<uint8_t> EncodeHostMessage(std::span<const uint8_t> body) {
    std::vector<uint8_t> frame(MaxHostFrameLength);
    frame.resize(EncodeHostMessage(body, frame));
    return frame;
}

ReplyStatus CheckReply(std::span<const uint8_t> raw, size_t* frameLength) {
    if (raw.size() < FrameOverhead) return ReplyStatus::BadLength;
    if (raw[0] != DisplaySource) return ReplyStatus::BadSource;
    if ((raw[1] & LengthFlag) == 0) return ReplyStatus::BadLength;
    const size_t n = raw[1] & MaxBodyLength;
    if (n + FrameOverhead > raw.size()) return ReplyStatus::BadLength;
    if (XorChecksum(ReplyChecksumSeed, raw.first(n + 2)) != raw[n + 2]) return ReplyStatus::BadChecksum;
    if (n == 0) return ReplyStatus::NullMessage;
    if (frameLength) *frameLength = n + FrameOverhead;
    return ReplyStatus::Ok;
}

std::vector<uint8_t> EncodeReply(std::span<const uint8_t> body) {
    // Sized once, as the host message is (growing it made GCC see a copy out of bounds).
    const size_t n = std::min(body.size(), MaxBodyLength);
    std::vector<uint8_t> frame(n + FrameOverhead);
    frame[0] = DisplaySource;
    frame[1] = static_cast<uint8_t>(LengthFlag | (body.size() & MaxBodyLength));
    std::copy_n(body.begin(), n, frame.begin() + 2);
    frame[n + 2] = XorChecksum(ReplyChecksumSeed, std::span<const uint8_t>(frame).first(n + 2));
    return frame;
}

std::optional<std::vector<uint8_t>> DecodeHostMessage(std::span<const uint8_t> raw) {
    if (raw.size() < FrameOverhead || raw[0] != HostSource || (raw[1] & LengthFlag) == 0) return std::nullopt;
    const size_t n = raw[1] & MaxBodyLength;
    if (n + FrameOverhead != raw.size()) return std::nullopt;
    if (XorChecksum(DisplayAddress, raw.first(n + 2)) != raw[n + 2]) return std::nullopt;
    return std::vector<uint8_t>(raw.begin() + 2, raw.begin() + 2 + static_cast<std::ptrdiff_t>(n));
}

}  // namespace ddcci
