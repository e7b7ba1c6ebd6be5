#pragma once

#include <cstdint>
#include <span>

// One I2C bus as the DDC/CI and EDID code sees it: plain writes and reads of
// bytes to a 7-bit slave address.
class Bus {
public:
    virtual ~Bus() = default;
    // 0, or -errno when the transfer failed.
    virtual int Write(uint8_t address, std::span<const uint8_t> bytes) = 0;
    // The number of bytes read (a short read gives fewer), or -errno.
    virtual int Read(uint8_t address, std::span<uint8_t> buffer) = 0;
};
