#pragma once

#include <memory>
#include <string>

#include "Bus.h"
#include "SysCalls.h"

// A bus over one Linux i2c-dev node (/dev/i2c-N). Each transfer is one
// I2C_RDWR message that carries its own address: the kernel then does not
// check whether a driver (ddcci, at24) is bound to 0x37 or 0x50, so the
// display stays reachable while such a driver holds its address, and no
// claim on the address is made. An adapter that cannot do plain I2C
// messages (EOPNOTSUPP/ENOTTY on I2C_RDWR) falls back to read()/write()
// after I2C_SLAVE, and to I2C_SLAVE_FORCE when I2C_SLAVE finds the address
// busy.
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
    // True when `result` of I2C_RDWR says the adapter cannot do it at all.
    bool TakeFileFallback(int result);
    int SelectAddress(uint8_t address);

    SysCalls& sys_;
    int fd_;
    bool fileIo_ = false;  // I2C_RDWR is not supported by this adapter
    int address_ = -1;     // the slave address set last (file I/O), -1 when unknown
};
