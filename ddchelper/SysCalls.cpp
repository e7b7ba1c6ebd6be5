/*
 * Forwards the SysCalls interface to the operating system and turns the -1 and errno convention
 * into negative error numbers. The ioctls go through a function pointer fixed at construction,
 * while open, close, read and write go straight to the system.
 */
#include "SysCalls.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <linux/i2c.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Needs a call with a signed result that sets errno on failure; errno is read straight after the
// call, before anything can overwrite it.
template <typename Call>
auto Retrying(Call call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result >= 0) return result;
        if (errno != EINTR) return -errno;
    }
}

int KernelIoctl(int fd, unsigned long request, unsigned long argument) { return ::ioctl(fd, request, argument); }

class RealSysCalls final : public SysCalls {
public:
    explicit RealSysCalls(IoctlEntry ioctl) : ioctl_(ioctl) {}
    int Open(const char* path, int flags) override {
        return Retrying([&] { return ::open(path, flags | O_CLOEXEC); });
    }
    // Not retried: Linux releases the descriptor even when close reports EINTR, so a second close
    // could hit a number another thread has just been given.
    int Close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }
    int SetSlaveAddress(int fd, uint8_t address) override {
        return Retrying([&] { return ioctl_(fd, I2C_SLAVE, address); });
    }
    int ForceSlaveAddress(int fd, uint8_t address) override {
        return Retrying([&] { return ioctl_(fd, I2C_SLAVE_FORCE, address); });
    }
    int Transfer(int fd, uint8_t address, bool read, uint8_t* data, uint16_t count) override {
        i2c_msg message{};
        message.addr = address;
        message.flags = read ? I2C_M_RD : 0;
        message.len = count;
        message.buf = data;
        // The structure only points at `message` and, through it, at the caller's buffer, so both
        // must stay alive across every retry.
        i2c_rdwr_ioctl_data transfer{&message, 1};
        const int result = Retrying([&] { return ioctl_(fd, I2C_RDWR, reinterpret_cast<unsigned long>(&transfer)); });
        // I2C_RDWR returns the number of messages carried out, 1 here, which is folded into 0.
        return result < 0 ? result : 0;
    }
    ssize_t Read(int fd, void* buffer, size_t count) override {
        return Retrying([&] { return ::read(fd, buffer, count); });
    }
    ssize_t Write(int fd, const void* buffer, size_t count) override {
        return Retrying([&] { return ::write(fd, buffer, count); });
    }

private:
    IoctlEntry ioctl_;
};

}  // namespace

SysCalls& SystemCalls() {
    static RealSysCalls calls(&KernelIoctl);
    return calls;
}

std::unique_ptr<SysCalls> SystemCallsThrough(IoctlEntry ioctl) { return std::make_unique<RealSysCalls>(ioctl); }
