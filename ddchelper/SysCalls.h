#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>

// The system calls the i2c-dev backend makes, behind one seam so tests can
// make them fail (EIO, EBUSY, short reads) without a bus. Every call returns
// its result, or -errno on failure; EINTR is retried inside.
class SysCalls {
public:
    virtual ~SysCalls() = default;
    virtual int Open(const char* path, int flags) = 0;
    virtual int Close(int fd) = 0;
    // ioctl(fd, I2C_SLAVE, address)
    virtual int SetSlaveAddress(int fd, uint8_t address) = 0;
    // ioctl(fd, I2C_SLAVE_FORCE, address): taken even when a kernel driver
    // is bound to the address.
    virtual int ForceSlaveAddress(int fd, uint8_t address) = 0;
    // ioctl(fd, I2C_RDWR) with one message to `address`: `count` bytes
    // written from `data`, or read into it when `read`. 0 or -errno.
    virtual int Transfer(int fd, uint8_t address, bool read, uint8_t* data, uint16_t count) = 0;
    virtual ssize_t Read(int fd, void* buffer, size_t count) = 0;
    virtual ssize_t Write(int fd, const void* buffer, size_t count) = 0;
};

// The real calls.
SysCalls& SystemCalls();

// ioctl(2) as the real calls make it: the request and its one argument (an
// address, or the address of the request's structure); the result, or -1
// with errno set.
using IoctlEntry = int (*)(int fd, unsigned long request, unsigned long argument);
// The real calls with their ioctls made through `ioctl` in place of the
// kernel's, so a test sees the requests and structures of <linux/i2c-dev.h>
// exactly as the kernel would.
std::unique_ptr<SysCalls> SystemCallsThrough(IoctlEntry ioctl);
