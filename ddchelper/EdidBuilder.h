#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr size_t EdidBlockSize = 128;
using EdidBlock = std::array<uint8_t, EdidBlockSize>;

// The identity a simulated display shows in its EDID.
struct EdidIdentity {
    std::string manufacturer = "VLK";  // three letters A-Z
    uint16_t productCode = 0;
    std::string monitorName;   // up to 13 characters (descriptor 0xFC)
    std::string serialNumber;  // up to 13 characters (descriptor 0xFF)
};

// A valid EDID 1.4 base block: header, identity, a 1920x1080 60 Hz preferred
// timing, range limits, the name and serial descriptors, no extension and a
// correct checksum. Longer texts are cut to 13 characters.
EdidBlock BuildEdid(const EdidIdentity& identity);

// The byte that makes the block's bytes sum to 0 modulo 256.
uint8_t EdidChecksum(const EdidBlock& block);
