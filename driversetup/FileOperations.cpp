#include "FileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

namespace driversetup {

namespace {

std::string Reason(int error) { return std::strerror(error); }

// Closes a descriptor when it leaves scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting a failed close (a write that did not reach the disk).
    int Close() {
        const int result = close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Copies the whole of `in` into `out`; an errno value on failure.
int CopyContents(int in, int out) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (got == 0) return 0;
        if (!WriteAll(out, buffer.data(), static_cast<std::size_t>(got))) return errno;
    }
}

}  // namespace

std::optional<std::string> CopyOver(const std::string& from, const std::string& to) {
    FileDescriptor source(open(from.c_str(), O_RDONLY | O_CLOEXEC));
    if (source.get() < 0) return "cannot read " + from + ": " + Reason(errno);
    struct stat info {};
    if (fstat(source.get(), &info) != 0) return "cannot read " + from + ": " + Reason(errno);
    if (!S_ISREG(info.st_mode)) return "cannot read " + from + ": not a regular file";

    const std::filesystem::path destination(to);
    std::error_code ec;
    std::filesystem::create_directories(destination.parent_path(), ec);
    if (ec) return "cannot make the folder " + destination.parent_path().string() + ": " + ec.message();

    std::string temporary = (destination.parent_path() / ("." + destination.filename().string() + ".XXXXXX")).string();
    FileDescriptor target(mkostemp(temporary.data(), O_CLOEXEC));
    if (target.get() < 0) return "cannot write into " + destination.parent_path().string() + ": " + Reason(errno);

    int error = CopyContents(source.get(), target.get());
    if (error == 0 && fchmod(target.get(), info.st_mode & 0755) != 0) error = errno;
    if (error == 0 && fsync(target.get()) != 0) error = errno;
    if (target.Close() != 0 && error == 0) error = errno;
    if (error == 0 && rename(temporary.c_str(), to.c_str()) != 0) error = errno;
    if (error != 0) {
        unlink(temporary.c_str());
        return "cannot copy " + from + " to " + to + ": " + Reason(error);
    }
    return std::nullopt;
}

std::optional<std::string> RemovePlacedFile(const std::string& path) {
    if (unlink(path.c_str()) == 0 || errno == ENOENT) return std::nullopt;
    return "cannot delete " + path + ": " + Reason(errno);
}

}  // namespace driversetup
