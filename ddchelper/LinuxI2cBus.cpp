/*
 * Moves whole messages over one open I2C descriptor, with errors passed back as negative errno
 * values. Write and Read try a combined transfer first; once the adapter turns out not to support
 * it, fileIo_ sends that call and later ones through SelectAddress and plain file I/O. The
 * destructor closes the descriptor that Open obtained.
 */
#include "LinuxI2cBus.h"

#include <fcntl.h>

#include <cerrno>
#include <limits>
#include <vector>

std::unique_ptr<LinuxI2cBus> LinuxI2cBus::Open(SysCalls& sys, const std::string& devicePath, int* error) {
    const int fd = sys.Open(devicePath.c_str(), O_RDWR);
    if (fd < 0) {
        if (error) *error = fd;
        return nullptr;
    }
    return std::unique_ptr<LinuxI2cBus>(new LinuxI2cBus(sys, fd));
}

LinuxI2cBus::~LinuxI2cBus() { sys_.Close(fd_); }

// Other errors, such as a missing acknowledge, must not switch the path, because fileIo_ is never
// cleared again.
bool LinuxI2cBus::TakeFileFallback(int result) {
    if (result != -EOPNOTSUPP && result != -ENOTTY) return false;
    fileIo_ = true;
    return true;
}

int LinuxI2cBus::SelectAddress(uint8_t address) {
    if (address_ == address) return 0;
    int result = sys_.SetSlaveAddress(fd_, address);
    // A driver bound to the address: the display still speaks DDC/CI there.
    if (result == -EBUSY) result = sys_.ForceSlaveAddress(fd_, address);
    // -1 equals no uint8_t, so after a failed selection the next call selects again instead of
    // trusting the cached address.
    address_ = result == 0 ? address : -1;
    return result < 0 ? result : 0;
}

int LinuxI2cBus::Write(uint8_t address, std::span<const uint8_t> bytes) {
    // Transfer takes a 16-bit length: 65536 bytes would wrap to 0.
    if (bytes.size() > std::numeric_limits<uint16_t>::max()) return -EINVAL;
    if (!fileIo_) {
        // I2C_RDWR takes a non-const buffer but does not change a write's bytes.
        std::vector<uint8_t> message(bytes.begin(), bytes.end());
        const int result = sys_.Transfer(fd_, address, false, message.data(), static_cast<uint16_t>(message.size()));
        if (!TakeFileFallback(result)) return result;
    }
    if (const int r = SelectAddress(address); r < 0) return r;
    const ssize_t n = sys_.Write(fd_, bytes.data(), bytes.size());
    if (n < 0) return static_cast<int>(n);
    // A partial write left the display with half a message: a failed transfer.
    return static_cast<size_t>(n) == bytes.size() ? 0 : -EIO;
}

int LinuxI2cBus::Read(uint8_t address, std::span<uint8_t> buffer) {
    if (buffer.size() > std::numeric_limits<uint16_t>::max()) return -EINVAL;
    if (!fileIo_) {
        const int result = sys_.Transfer(fd_, address, true, buffer.data(), static_cast<uint16_t>(buffer.size()));
        if (result == 0) return static_cast<int>(buffer.size());
        if (!TakeFileFallback(result)) return result;
    }
    if (const int r = SelectAddress(address); r < 0) return r;
    const ssize_t n = sys_.Read(fd_, buffer.data(), buffer.size());
    // Here a short read returns its own count, while the transfer path above reports the full
    // buffer size.
    return static_cast<int>(n);
}
