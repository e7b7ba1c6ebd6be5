#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// DDC/CI message framing (VESA DDC/CI 1.1), both directions, as pure
// functions: the library frames host messages and checks replies; the
// simulated display does the reverse.
namespace ddcci {

constexpr uint8_t DdcCiAddress = 0x37;       // 7-bit I2C address of the display's DDC/CI port
constexpr uint8_t EdidAddress = 0x50;        // 7-bit I2C address of the EDID
constexpr uint8_t HostSource = 0x51;         // source byte of host messages
constexpr uint8_t DisplayAddress = 0x6E;     // 0x37 as an 8-bit write address: seeds the host checksum
constexpr uint8_t DisplaySource = 0x6E;      // source byte of replies
constexpr uint8_t ReplyChecksumSeed = 0x50;  // the host's virtual address: seeds the reply checksum
constexpr uint8_t LengthFlag = 0x80;
constexpr size_t MaxBodyLength = 0x7F;  // the length byte holds 7 bits
constexpr size_t FrameOverhead = 3;     // source, length, checksum

uint8_t XorChecksum(uint8_t seed, std::span<const uint8_t> bytes);

// The bytes written to 0x37: 0x51, 0x80|n, body, checksum. Empty when the
// body is empty or longer than MaxBodyLength.
std::vector<uint8_t> EncodeHostMessage(std::span<const uint8_t> body);
// The same into `frame` (a transfer frames every message, without the heap):
// the frame's length, 0 when the body is not one or `frame` is too small.
constexpr size_t MaxHostFrameLength = MaxBodyLength + FrameOverhead;
size_t EncodeHostMessage(std::span<const uint8_t> body, std::span<uint8_t> frame);

enum class ReplyStatus { Ok, BadSource, BadLength, BadChecksum, NullMessage };

// Checks what a read from 0x37 returned. On Ok, *frameLength is the size of
// the frame (source, length, body, checksum) at the start of `raw`.
ReplyStatus CheckReply(std::span<const uint8_t> raw, size_t* frameLength);

// Display side: the reply frame for `body` (an empty body is the null
// message), and the body of a host message, or nullopt when it is not one.
std::vector<uint8_t> EncodeReply(std::span<const uint8_t> body);
std::optional<std::vector<uint8_t>> DecodeHostMessage(std::span<const uint8_t> raw);

}  // namespace ddcci
