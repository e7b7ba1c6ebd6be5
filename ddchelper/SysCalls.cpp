#include "SysCalls.h"

#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

template <typename Call>
auto Retrying(Call call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (result >= 0) return result;
        if (errno != EINTR) return -errno;
    }
}

class RealSysCalls final : public SysCalls {
public:
    int Open(const char* path, int flags) override {
        return Retrying([&] { return ::open(path, flags | O_CLOEXEC); });
    }
    int Close(int fd) override { return ::close(fd) == 0 ? 0 : -errno; }
    int SetSlaveAddress(int fd, uint8_t address) override {
        return Retrying([&] { return ::ioctl(fd, I2C_SLAVE, static_cast<unsigned long>(address)); });
    }
    ssize_t Read(int fd, void* buffer, size_t count) override {
        return Retrying([&] { return ::read(fd, buffer, count); });
    }
    ssize_t Write(int fd, const void* buffer, size_t count) override {
        return Retrying([&] { return ::write(fd, buffer, count); });
    }
};

}  // namespace

SysCalls& SystemCalls() {
    static RealSysCalls calls;
    return calls;
}
