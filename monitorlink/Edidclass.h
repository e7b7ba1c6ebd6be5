#pragma once

#include <cstdint>
#include <string>

// The EDID of one display as ReadEDID delivers it (base block + first
// extension). Only the four identity fields are decoded; neither the header
// nor the checksums are checked.
class TEDID {
public:
    // The bytes ReadEDID delivers: the base block and the first extension.
    static constexpr int32_t FullSize = 256;

    explicit TEDID(int32_t size);  // zero-filled buffer of `size` bytes
    ~TEDID();
    TEDID(const TEDID&) = delete;
    TEDID& operator=(const TEDID&) = delete;

    int32_t length = 0;
    uint8_t* data = nullptr;
};

// Decoded texts are 8-bit strings, one character per EDID byte.
std::string EdidManufacturer(const TEDID& edid);
std::string EdidProductCode(const TEDID& edid);
std::string EdidMonitorName(const TEDID& edid);
std::string EdidSerialNumber(const TEDID& edid);
// Text of the first display descriptor with `tag`, or empty; `matched` tells
// whether a descriptor with that tag was found.
std::string ReadDescriptorText(const TEDID& edid, uint8_t tag, bool* matched = nullptr);
