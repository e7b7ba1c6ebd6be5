#include "Edidclass.h"

#include <cstdio>

namespace {

constexpr int kFirstDescriptor = 54;
constexpr int kDescriptorStep = 18;
// The walk goes on past the base block's four descriptors, through the first
// extension block, with the same step.
constexpr int kWalkEnd = 256;
constexpr int kDescriptorTextMax = 13;
constexpr uint8_t kLineFeed = 0x0A;

// A byte of the record; bytes beyond its buffer read as 0, like the zeroed
// record before any display was read.
uint8_t ByteAt(const TEDID& edid, int offset) {
    if (edid.data == nullptr || offset < 0 || offset >= edid.length) return 0;
    return edid.data[offset];
}

bool Inside(const TEDID& edid, int offset) { return edid.data != nullptr && offset >= 0 && offset < edid.length; }

// Only header bytes inside the buffer are tested; the tag byte itself must be
// there. In a 256-byte record this lets the last candidate (252) match on its
// four bytes in the buffer.
bool DescriptorMatches(const TEDID& edid, int o, uint8_t tag) {
    if (!Inside(edid, o + 3)) return false;
    if (edid.data[o] != 0 || edid.data[o + 1] != 0 || edid.data[o + 2] != 0) return false;
    if (edid.data[o + 3] != tag) return false;
    return !Inside(edid, o + 4) || edid.data[o + 4] == 0;
}

std::string WithoutTrailingBlanks(std::string text) {
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= 0x20) text.pop_back();
    return text;
}

}  // namespace

TEDID::TEDID(int32_t size) {
    if (size > 0) {
        data = new uint8_t[static_cast<size_t>(size)]();
        length = size;
    }
}

TEDID::~TEDID() {
    delete[] data;
    data = nullptr;
    length = 0;
}

std::string EdidManufacturer(const TEDID& edid) {
    const uint8_t hi = ByteAt(edid, 8);
    const uint8_t lo = ByteAt(edid, 9);
    std::string text;
    text += static_cast<char>(0x40 + ((hi & 0x7F) >> 2));
    text += static_cast<char>(0x40 + ((hi & 0x03) << 3) + (lo >> 5));
    text += static_cast<char>(0x40 + (lo & 0x1F));
    return WithoutTrailingBlanks(text);
}

std::string EdidProductCode(const TEDID& edid) {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", ByteAt(edid, 10) + 256u * ByteAt(edid, 11));
    return text;
}

std::string ReadDescriptorText(const TEDID& edid, uint8_t tag, bool* matched) {
    if (matched) *matched = false;
    for (int o = kFirstDescriptor; o < kWalkEnd; o += kDescriptorStep) {
        if (!DescriptorMatches(edid, o, tag)) continue;
        if (matched) *matched = true;
        std::string text;
        for (int j = 0; j < kDescriptorTextMax && Inside(edid, o + 5 + j); ++j) {
            text += static_cast<char>(edid.data[o + 5 + j]);
            if (Inside(edid, o + 6 + j) && edid.data[o + 6 + j] == kLineFeed) break;
        }
        return text;
    }
    return {};
}

std::string EdidMonitorName(const TEDID& edid) { return WithoutTrailingBlanks(ReadDescriptorText(edid, 0xFC)); }

std::string EdidSerialNumber(const TEDID& edid) {
    bool matched = false;
    std::string text = ReadDescriptorText(edid, 0xFF, &matched);
    if (!matched) {
        const uint32_t serial =
            ByteAt(edid, 12) | (ByteAt(edid, 13) << 8) | (ByteAt(edid, 14) << 16) | (uint32_t{ByteAt(edid, 15)} << 24);
        char hex[12];
        std::snprintf(hex, sizeof hex, "%08X", static_cast<unsigned>(serial));
        text = hex;
    }
    return WithoutTrailingBlanks(text);
}
