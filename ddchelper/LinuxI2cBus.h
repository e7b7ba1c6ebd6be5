#pragma once

#include <memory>
#include <string>

#include "Bus.h"
#include "SysCalls.h"

// A bus over one Linux i2c-dev node (/dev/i2c-N). The slave address is set
// with I2C_SLAVE before a transfer to a different address than the last one.
class LinuxI2cBus final : public Bus {
public:
    // nullptr with *error = -errno when the node cannot be opened.
    static std::unique_ptr<LinuxI2cBus> Open(SysCalls& sys, const std::string& devicePath, int* error);
    ~LinuxI2cBus() override;
    LinuxI2cBus(const LinuxI2cBus&) = delete;
    LinuxI2cBus& operator=(const LinuxI2cBus&) = delete;

    int Write(uint8_t address, std::span<const uint8_t> bytes) override;
    int Read(uint8_t address, std::span<uint8_t> buffer) override;

private:
    LinuxI2cBus(SysCalls& sys, int fd) : sys_(sys), fd_(fd) {}
    int SelectAddress(uint8_t address);

    SysCalls& sys_;
    int fd_;
    int address_ = -1;  // the slave address set last, -1 when unknown
};
