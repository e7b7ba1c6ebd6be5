#include "LinuxI2cBus.h"

#include <fcntl.h>

#include <cerrno>

std::unique_ptr<LinuxI2cBus> LinuxI2cBus::Open(SysCalls& sys, const std::string& devicePath, int* error) {
    const int fd = sys.Open(devicePath.c_str(), O_RDWR);
    if (fd < 0) {
        if (error) *error = fd;
        return nullptr;
    }
    return std::unique_ptr<LinuxI2cBus>(new LinuxI2cBus(sys, fd));
}

LinuxI2cBus::~LinuxI2cBus() { sys_.Close(fd_); }

int LinuxI2cBus::SelectAddress(uint8_t address) {
    if (address_ == address) return 0;
    const int result = sys_.SetSlaveAddress(fd_, address);
    address_ = result == 0 ? address : -1;
    return result < 0 ? result : 0;
}

int LinuxI2cBus::Write(uint8_t address, std::span<const uint8_t> bytes) {
    if (const int r = SelectAddress(address); r < 0) return r;
    const ssize_t n = sys_.Write(fd_, bytes.data(), bytes.size());
    if (n < 0) return static_cast<int>(n);
    // A partial write left the display with half a message: a failed transfer.
    return static_cast<size_t>(n) == bytes.size() ? 0 : -EIO;
}

int LinuxI2cBus::Read(uint8_t address, std::span<uint8_t> buffer) {
    if (const int r = SelectAddress(address); r < 0) return r;
    const ssize_t n = sys_.Read(fd_, buffer.data(), buffer.size());
    return static_cast<int>(n);
}
